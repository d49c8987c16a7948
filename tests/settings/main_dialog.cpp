#include "main_dialog.h"

#include "resource.h"

#include <algorithm>

namespace {

void RegisterWithout(int templateId, sim::DialogTemplate dialog, int missingId)
{
    std::vector<sim::ControlTemplate>& controls = dialog.controls;
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [missingId](const sim::ControlTemplate& control) {
                                      return control.id == missingId;
                                  }),
                   controls.end());
    sim::RegisterDialogTemplate(templateId, dialog);
}

}  // namespace

void RegisterMainDialog(int missingId)
{
    RegisterWithout(IDD_MAIN, MainDialogTemplate(), missingId);
    RegisterWithout(IDD_MAIN_ENGLISH, EnglishDialogTemplate(), missingId);
}
