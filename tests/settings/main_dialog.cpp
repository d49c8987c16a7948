#include "main_dialog.h"

#include "resource.h"

#include <algorithm>

namespace {

void RegisterWithout(int templateId, sim::DialogTemplate dialog, int missingId,
                     int otherMissingId)
{
    std::vector<sim::ControlTemplate>& controls = dialog.controls;
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [=](const sim::ControlTemplate& control) {
                                      return control.id == missingId ||
                                             control.id == otherMissingId;
                                  }),
                   controls.end());
    sim::RegisterDialogTemplate(templateId, dialog);
}

}  // namespace

void RegisterMainDialog(int missingId, int otherMissingId)
{
    RegisterWithout(IDD_MAIN, MainDialogTemplate(), missingId, otherMissingId);
    RegisterWithout(IDD_MAIN_ENGLISH, EnglishDialogTemplate(), missingId, otherMissingId);
}
