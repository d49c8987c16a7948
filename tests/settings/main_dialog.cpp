#include "main_dialog.h"

#include "resource.h"

#include <algorithm>

void RegisterMainDialog(int missingId)
{
    sim::DialogTemplate dialog = MainDialogTemplate();
    std::vector<sim::ControlTemplate>& controls = dialog.controls;
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [missingId](const sim::ControlTemplate& control) {
                                      return control.id == missingId;
                                  }),
                   controls.end());
    sim::RegisterDialogTemplate(IDD_MAIN, dialog);
}
