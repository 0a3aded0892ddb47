# The application's bundled assets, compiled into `target` as Qt resources
# under ":/assets/": the record sounds (made by scripts/make_sounds.py and kept
# in the tree) and the number font "num", copied at build time from Debian's
# fonts-quicksand (OFL-1.1, licence in resources/assets/fonts/), and the icon
# font, copied from Debian's fonts-material-design-icons-iconfont (Apache-2.0),
# so that no font binary lives in git. The one exception is the target-day
# count's face, Yusei Magic (OFL-1.1, licence beside it), which Debian does
# not package: its Latin subset (digits and letters, 22 KB) is kept in the
# tree as published by @fontsource/yusei-magic 5.3.0.
function(pimo_add_assets target)
  set(sources_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources/assets)
  set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/assets)

  find_file(PIMO_NUM_FONT_REGULAR Quicksand-Regular.ttf PATHS /usr/share/fonts/truetype/quicksand NO_DEFAULT_PATH
            REQUIRED)
  find_file(PIMO_NUM_FONT_BOLD Quicksand-Bold.ttf PATHS /usr/share/fonts/truetype/quicksand NO_DEFAULT_PATH REQUIRED)
  find_file(PIMO_ICON_FONT MaterialIcons-Regular.ttf PATHS /usr/share/fonts/truetype/material-design-icons-iconfont
            NO_DEFAULT_PATH REQUIRED)
  configure_file(${PIMO_ICON_FONT} ${generated_dir}/fonts/material-icons.ttf COPYONLY)
  configure_file(${PIMO_NUM_FONT_REGULAR} ${generated_dir}/fonts/num-regular.ttf COPYONLY)
  configure_file(${PIMO_NUM_FONT_BOLD} ${generated_dir}/fonts/num-bold.ttf COPYONLY)
  configure_file(${sources_dir}/fonts/yusei-magic-latin.woff ${generated_dir}/fonts/yusei-magic-latin.woff COPYONLY)

  file(GLOB sounds CONFIGURE_DEPENDS ${sources_dir}/audio/*.wav)
  # Pictures drawn for this project (SVG), under the names records use.
  # Vector animations drawn for this project (Lottie JSON) sit beside them.
  # The HTML templates of pages that fill in server texts (the announcement).
  file(GLOB pictures CONFIGURE_DEPENDS ${sources_dir}/images/*.svg ${sources_dir}/images/*.json ${sources_dir}/nav/*.svg
       ${sources_dir}/htmls/*.html)
  if(pictures)
    qt_add_resources(${target} pimo_pictures
      PREFIX /assets
      BASE ${sources_dir}
      FILES ${pictures})
  endif()
  qt_add_resources(${target} pimo_sounds
    PREFIX /assets
    BASE ${sources_dir}
    FILES ${sounds})
  # The web chart's library: Apache ECharts (Apache-2.0), pinned in
  # web/package.json with its lock file and fetched by the install script's
  # npm step; the chart page loads it through "qrc:".
  set(PIMO_ECHARTS_JS ${PROJECT_SOURCE_DIR}/web/node_modules/echarts/dist/echarts.min.js)
  if(EXISTS ${PIMO_ECHARTS_JS})
    configure_file(${PIMO_ECHARTS_JS} ${generated_dir}/web/echarts.min.js COPYONLY)
    qt_add_resources(${target} pimo_web
      PREFIX /assets
      BASE ${generated_dir}
      FILES ${generated_dir}/web/echarts.min.js)
  else()
    message(WARNING "ECharts is missing (${PIMO_ECHARTS_JS}): run scripts/install-deps.sh; "
                    "the web chart cannot draw without it")
  endif()
  # The WeChat mark of the sign-in page: the simple-icons glyph (CC0-1.0),
  # pinned in web/package.json beside ECharts; without it the page draws a
  # stand-in of its own.
  set(PIMO_WECHAT_SVG ${PROJECT_SOURCE_DIR}/web/node_modules/simple-icons/icons/wechat.svg)
  if(EXISTS ${PIMO_WECHAT_SVG})
    configure_file(${PIMO_WECHAT_SVG} ${generated_dir}/images/wechat.svg COPYONLY)
    qt_add_resources(${target} pimo_brand_icons
      PREFIX /assets
      BASE ${generated_dir}
      FILES ${generated_dir}/images/wechat.svg)
  else()
    message(WARNING "simple-icons is missing (${PIMO_WECHAT_SVG}): run scripts/install-deps.sh")
  endif()
  qt_add_resources(${target} pimo_fonts
    PREFIX /assets
    BASE ${generated_dir}
    FILES ${generated_dir}/fonts/num-regular.ttf ${generated_dir}/fonts/num-bold.ttf
          ${generated_dir}/fonts/material-icons.ttf ${generated_dir}/fonts/yusei-magic-latin.woff)
endfunction()
