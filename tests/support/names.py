"""The names through which the tests meet the programs: registry keys and
values, the shell's window classes and the settings dialog's control ids.
The tests, the benchmarks and the scripts take them from here; the control
ids are read from settings/resource.h."""

import os
import sys

import dialog_source

sys.path.insert(0, os.path.join(dialog_source.SOURCE_DIR, 'scripts'))
from build_version import read_build_version  # noqa: E402

# Keys under the user's and the machine's hive.
SETTINGS_KEY = r'Software\Tembrolite\Rindoak\Haze OverDeck\1.0'
MAKER_KEY = r'Software\Tembrolite'
RUN_KEY = r'Software\Microsoft\Windows\CurrentVersion\Run'
# Where Group Policy sets the same values, in either hive.
POLICY_KEY = r'Software\Policies\Tembrolite\Haze Overdeck'
# Windows' own policy "Run these programs at user logon", in either hive.
POLICY_RUN_KEY = r'Software\Microsoft\Windows\CurrentVersion\Policies\Explorer\Run'

# Values under SETTINGS_KEY.
TASKBAR_ENABLE = 'Taskbar_Enable'
TASKBAR_PERCENTS = 'Taskbar_Percents'
STARTMENU_ENABLE = 'StartMenu_Enable'
STARTMENU_PERCENTS = 'StartMenu_Percents'
REALTIME_ENABLE = 'RealTime_Enable'
KEEP_ENABLE = 'Keep_Enable'
# The taskbar's percentage under the name that older versions stored.
LEGACY_PERCENTS = 'Percents'
GENERAL_ENABLE = 'General_Enable'
GENERAL_PERCENTS = 'General_Percents'
GENERAL_RATE = 'General_Rate'
# The product record: the product identifier is also the value's name under
# MAKER_KEY that holds the install folder.
PRODUCT_ID = 'KQRX-0001-0002'
PRODUCT_ID_VALUE = 'ProductID'
BUILD_VERSION_VALUE = 'BuildVersion'
# The build version, stored there and given in the resources as well.
BUILD_VERSION = read_build_version(dialog_source.SOURCE_DIR)[1]
# The autostart entry's value under RUN_KEY.
AUTOSTART_VALUE = 'Mistvane'

# Top-level window classes of the shell.
TASKBAR_CLASS = 'Shell_TrayWnd'
STARTMENU_CLASS = 'DV2ControlHost'
DESKTOP_CLASS = 'Progman'
# The hidden window of the applier that stays for the session.
KEEPER_CLASS = 'HazeOverdeckKeeper'

# IDD_MAIN, IDI_MAIN and every IDC_ name of resource.h, as module attributes.
globals().update(dialog_source.identifiers())
