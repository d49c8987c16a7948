#include "main_dialog.h"

#include "resource.h"

#include <algorithm>

const std::vector<sim::ControlTemplate>& MainDialogControls()
{
    static const std::vector<sim::ControlTemplate> controls = {
        {IDC_SETTINGS_GROUP, u"Button", u"设置", 0x50000007},
        {IDC_TASKBAR_ENABLE, u"Button", u"透明任务栏", 0x50010003},
        {IDC_TASKBAR_LABEL, u"Static", u"透明度", 0x50020000},
        {IDC_TASKBAR_SLIDER, u"msctls_trackbar32", u"", 0x50010018},
        {IDC_TASKBAR_PERCENT, u"Static", u"?%", 0x50020000},
        {IDC_STARTMENU_UNSUPPORTED, u"Static", u"Windows 2000 不支持开始菜单透明", 0x40020000},
        {IDC_STARTMENU_ENABLE, u"Button", u"透明开始菜单", 0x50010003},
        {IDC_STARTMENU_LABEL, u"Static", u"透明度", 0x50020000},
        {IDC_STARTMENU_SLIDER, u"msctls_trackbar32", u"", 0x50010018},
        {IDC_STARTMENU_PERCENT, u"Static", u"?%", 0x50020000},
        {IDC_REALTIME_ENABLE, u"Button", u"实时透明", 0x50010003},
        {IDC_AUTOSTART_ENABLE, u"Button", u"开机自动透明所选项目", 0x50010003},
        {IDC_APPLY_NOW, u"Button", u"立即执行", 0x50010000},
        {IDC_RECOMMENDED, u"Button", u"推荐值", 0x50010000},
        {IDC_RESTORE_ALL, u"Button", u"全部还原", 0x50010000},
        {IDC_VERSION_TEXT, u"Static", u"1.0.00.0242", 0x50020000},
    };
    return controls;
}

void RegisterMainDialog(int missingId)
{
    std::vector<sim::ControlTemplate> controls = MainDialogControls();
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [missingId](const sim::ControlTemplate& control) {
                                      return control.id == missingId;
                                  }),
                   controls.end());
    sim::RegisterDialogTemplate(IDD_MAIN, controls);
}
