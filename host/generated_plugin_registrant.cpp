/*
 * Creates one object for each platform facility and hands it to the registry as a shared pointer.
 * Two objects serve a second user besides the registry: the audio session goes to the audio player
 * too, and the file selector to the photo library. The file drop and the window manager work on
 * the main window and receive its pointer. The others are built without arguments.
 */
#include "generated_plugin_registrant.h"

#include "platform/apple_sign_in.h"
#include "platform/audio_player.h"
#include "platform/audio_session.h"
#include "platform/calendar_reminders.h"
#include "platform/credential_store.h"
#include "platform/device_info.h"
#include "platform/file_drop.h"
#include "platform/file_picker.h"
#include "platform/file_selector.h"
#include "platform/image_compress.h"
#include "platform/local_auth.h"
#include "platform/package_info.h"
#include "platform/photo_library.h"
#include "platform/platform_registry.h"
#include "platform/screen_info.h"
#include "platform/share_sheet.h"
#include "platform/sqlite_library.h"
#include "platform/standard_directories.h"
#include "platform/store_review.h"
#include "platform/system_theme.h"
#include "platform/text_recognizer.h"
#include "platform/url_launcher.h"
#include "platform/video_player.h"
#include "platform/web_view.h"
#include "platform/window_manager.h"

#include <memory>

// The window must already be constructed, since its pointer is passed on during this call;
// installApplication() receives it from main(), which creates the window first.
void registerGeneratedPlugins(PlatformRegistry &registry, QWidget *window)
{
    // The audio player follows the session's volume, and the photo library
    // picks through the same dialogs as the file selector.
    auto audioSession = std::make_shared<LinuxAudioSession>();
    // Kept in a local because it is needed twice below. A second make_shared would give the photo
    // library a selector of its own, separate from the registered one.
    auto fileSelector = std::make_shared<QtFileSelector>();

    registry.registerPlugin(audioSession);
    registry.registerPlugin(std::make_shared<QtFileDrop>(window));
    registry.registerPlugin(std::make_shared<QtDeviceInfo>());
    registry.registerPlugin(std::make_shared<QtFilePicker>());
    registry.registerPlugin(fileSelector);
    registry.registerPlugin(std::make_shared<QtImageCompressor>());
    registry.registerPlugin(std::make_shared<UnavailableStoreReview>());
    // Takes the same session object that was registered first, so the player and users of the
    // registry share one state.
    registry.registerPlugin(std::make_shared<QtAudioPlayer>(audioSession));
    // Facilities without an implementation here are registered like the others, through their
    // Unavailable classes; when one becomes available, its line is the one to change.
    registry.registerPlugin(std::make_shared<UnavailableLocalAuthentication>());
    registry.registerPlugin(std::make_shared<QtPackageInfo>());
    registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
    // Shares ownership of the selector registered above, which therefore lives at least as long as
    // either holder keeps its pointer.
    registry.registerPlugin(std::make_shared<DesktopPhotoLibrary>(fileSelector));
    registry.registerPlugin(std::make_shared<QtScreenInfo>());
    registry.registerPlugin(std::make_shared<DesktopShareSheet>());
    registry.registerPlugin(std::make_shared<UnavailableAppleSignIn>());
    registry.registerPlugin(std::make_shared<LinkedSqliteLibrary>());
    registry.registerPlugin(std::make_shared<QtSystemTheme>());
    registry.registerPlugin(std::make_shared<QtUrlLauncher>());
    registry.registerPlugin(std::make_shared<QtVideoPlayer>());
    registry.registerPlugin(std::make_shared<QtWebView>());
    registry.registerPlugin(std::make_shared<QtWindowManager>(window));
    registry.registerPlugin(std::make_shared<DesktopCredentialStore>());
    registry.registerPlugin(std::make_shared<UnavailableCalendarReminders>());
    registry.registerPlugin(std::make_shared<TesseractTextRecognizer>());
}
