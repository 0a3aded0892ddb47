#include "features/functions/template_bill/template_bill_views.h"

#include "features/functions/bill_edit/bill_edit_parts_services.h"
#include "features/functions/template_bill/template_bill_choose_sheet.h"

void installTemplateBillViews()
{
    // A pick applies the template; "创建模板" closes the pop-up first, so the
    // editor opens over the bill editor.
    BillEditPartsServices::instance().templateChooser
        = [](const BillBean &, std::function<void(std::optional<TemplateBillBean>)> onResult) -> QWidget * {
        return new TemplateBillChooseSheet([onResult](const TemplateBillBean &chosen) { onResult(chosen); },
                                           [onResult] { onResult(std::nullopt); });
    };
}
