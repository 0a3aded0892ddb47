#pragma once

// Puts the template chooser into the bill editor's "模板" pop-up.
void installTemplateBillViews();
