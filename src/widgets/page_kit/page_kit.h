#pragma once

// The page kit in one include: text roles, a badge, an icon label, a section
// header, an empty state, a scrolling page body, a card frame and clearLayout.
#include "widgets/page_kit/badge.h"
#include "widgets/page_kit/card_frame.h"
#include "widgets/page_kit/clear_layout.h"
#include "widgets/page_kit/empty_state.h"
#include "widgets/page_kit/icon_label.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/page_kit/section_header.h"
#include "widgets/page_kit/text_role.h"
