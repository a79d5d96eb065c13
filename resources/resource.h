/* Resource and control identifiers, shared by the resource script and the code. */
#ifndef CORVANE_RESOURCE_H
#define CORVANE_RESOURCE_H

/* Dialog templates */
#define IDD_MAIN 101
#define IDD_PAGE_MAIN 102
#define IDD_PAGE_SCRIPTS 103
#define IDD_PAGE_NOTHING 104
#define IDD_PAGE_SETTINGS 105
#define IDD_PAGE_SYSTEM 106
#define IDD_PAGE_SCRIPT 107

/* Icons and bitmaps */
#define IDI_APP 131
#define IDI_LIST_FIRST 401
#define IDI_LIST_LAST 416
#define IDB_REFRESH 111
#define IDB_TAB_CLOSE_HOT 112
#define IDB_TAB_CLOSE 113
#define IDB_REFRESH_HOT 116
#define IDB_CLOSE_ALL 170
#define IDR_EDITOR_KEYS 118
/* Icons 401-416 side by side, 16 and 32 pixels high, for the image lists */
#define IDB_LIST_STRIP_16 180
#define IDB_LIST_STRIP_32 181

/* Main window children made at run time */
#define IDC_TABSTRIP 8990
#define IDC_STATUS_LEFT 1122
#define IDC_STATUS_MIDDLE 1123
#define IDC_STATUS_RIGHT 1124
#define IDC_CLOSE_BUTTON 5004
/* Each page's own control id is this plus its tab index, so tools can find it. */
#define IDC_PAGE_BASE 20000

/* Page 0 "Main" */
#define IDC_ACCOUNT_GROUP 11928
#define IDC_WELCOME 1023
#define IDC_SITE_NEWS 1111
#define IDC_MAIN_REFRESH 5041
#define IDC_LOGON 1030
#define IDC_WEB_SEARCH 1116
#define IDC_WEB_RESULTS 1117
#define IDC_WEB_SEARCH_BUTTON 1118
#define IDC_WEB_LIST 5035

/* Page 1 "Scripts" */
#define IDC_FOLDER 1000
#define IDC_SEARCH_TEXT 1085
#define IDC_SCRIPT_COUNT 1094
#define IDC_SEARCH_BUTTON 1032
#define IDC_INCLUDE_TEXT 1092
#define IDC_SUBFOLDER 1093
#define IDC_ALL 1156
#define IDC_NEW_SCRIPT 1012
#define IDC_REFRESH 1015
#define IDC_SCRIPT_LIST 5000
#define IDC_FOLDER_STRIP 5003
#define IDC_IMPORTS_LIST 5011
#define IDC_DESCRIPTION_EDITOR 9002
#define IDC_BROWSE_FOLDER 1220
#define IDC_BOOKMARK_FIRST 1221
#define IDC_BOOKMARK_LAST 1223
#define IDC_DELETE_SCRIPT 1014

/* The "Script Name" dialog (also "New Folder"): a name and six templates */
#define IDD_SCRIPT_NAME 108
#define IDC_SCRIPT_NAME 1801
#define IDC_TEMPLATE_FRAME 1802
#define IDC_TEMPLATE_3BUTTON 1803
#define IDC_TEMPLATE_OVERLAY 1804
#define IDC_TEMPLATE_SOLUTION 1805
#define IDC_TEMPLATE_LIST 1806
#define IDC_TEMPLATE_NEWGUI 1807

/* Page 2 "Nothing" (GitHub import) */
#define IDC_REPO_ADDRESS 1033
#define IDC_DOWNLOAD_FOLDER 1034
#define IDC_GITHUB_LABEL 1035
#define IDC_DOWNLOAD_FOLDER_LABEL 1037
#define IDC_DOWNLOAD 1038
#define IDC_REVIEW 1086
#define IDC_LISTENER 1106

/* Page 3 "Settings" */
#define IDC_PYTHON_INFO 1018
#define IDC_CUDA_INFO 1022
#define IDC_CHOOSE_PYTHON 1004
#define IDC_INSTALL_PYTHON 1016
#define IDC_INSTALL_TORCH 1110
#define IDC_INSTALL_NOTEPAD 1119
#define IDC_INSTALL_CYGWIN 1121
#define IDC_CHOOSE_CUDA 1095
#define IDC_INSTALL_CUDA 1096
#define IDC_SETTINGS_FILE 1017
#define IDC_PYTHON_HELP 1107
#define IDC_MAIN_INSTALL 1103
#define IDC_CMD 1019
#define IDC_INSTALL_ONE_LIB 1077
#define IDC_POWERSHELL 1020
#define IDC_CHECK_UPDATES 1082
#define IDC_LIBRARY_HELP 1108
#define IDC_LOAD_TIMES 1120
#define IDC_PACKAGE_SEARCH_BUTTON 1115
#define IDC_PACKAGE_REFRESH 1109
#define IDC_SHOW_CPU 1132
#define IDC_SHOW_WARNINGS 1005
#define IDC_GLOBAL_HOTKEYS 5033
#define IDC_EDITOR_MODE 1134
#define IDC_TRANSFER_STATUS 1024
#define IDC_PACKAGE_SEARCH 1112
#define IDC_PACKAGE_RESULTS 1114
#define IDC_PACKAGE_LIST 5020
#define IDC_PACKAGE_KINDS 5025

/* Page 4 "System" */
#define IDC_LOG_PANE 1154
#define IDC_INSTALL_DRIVER 1081
#define IDC_REMOVE_DRIVER 1080
#define IDC_DRIVER_GROUP 65535
#define IDC_HISTORY_LIST 5019

/* Script page */
#define IDC_OUTPUT 1007
#define IDC_ARGS 1043
#define IDC_ARGS_LABEL 1083
#define IDC_CPU 1044
#define IDC_RESTART 1010
#define IDC_DEBUG 1089
#define IDC_CLEAR 1099
#define IDC_EDIT 1011
#define IDC_LOGS 5042
#define IDC_EDITOR_HOST 1133
#define IDC_EDITOR 1135

/* The editor's keyboard shortcuts (accelerator table IDR_EDITOR_KEYS) */
#define IDM_EDITOR_NEW 40001
#define IDM_EDITOR_OPEN 40002
#define IDM_EDITOR_SAVE 40003
#define IDM_EDITOR_CUT 40006
#define IDM_EDITOR_COPY 40007
#define IDM_EDITOR_UNDO 40008
#define IDM_EDITOR_REDO 40009
#define IDM_EDITOR_PASTE 40010
#define IDM_EDITOR_DELETE 40011
#define IDM_EDITOR_SELECT_ALL 40012
#define IDM_EDITOR_FIND 40013
#define IDM_EDITOR_REPLACE 40014

/* The editor's Search and Search and Replace dialog */
#define IDD_SEARCH 1136
#define IDC_SEARCH_ACTION 1137
#define IDC_SEARCH_REPLACEMENT 1138
#define IDC_SEARCH_FIND 1139
#define IDC_SEARCH_REPLACEMENT_LABEL 1140
#define IDC_SEARCH_FIND_LABEL 1141

/* The list dialog: a title, OK and Cancel; the Python version list (and later
   the other version and option lists) make their static line and list view at
   run time. */
#define IDD_PYTHON_VERSION 171

/* The Login dialog */
#define IDD_LOGIN 117
#define IDC_LOGIN_EMAIL 1039
#define IDC_LOGIN_PASSWORD 1040
#define IDC_LOGIN_BUTTON 5014
#define IDC_REGISTER 5015


#define IDC_CHOICE_TEXT 1701
#define IDC_CHOICE_LIST 1702
/* Tab indexes of the main window's tab strip: records 0 to 4 are the fixed
   pages, script tabs follow from TAB_FIRST_SCRIPT and are kept contiguous. */
#define TAB_MAIN 0
#define TAB_SCRIPTS 1
#define TAB_NOTHING 2
#define TAB_SETTINGS 3
#define TAB_SYSTEM 4
#define TAB_FIRST_SCRIPT 5
#define TAB_RECORD_COUNT 225

/* Commands that arrive at the main window (menus, hotkeys, posted requests).
   The pop-up menus' items lie in IDM_MENU_FIRST..IDM_MENU_LAST; the rest of
   that range does nothing. Buttons whose command a menu item shares keep their
   control id (IDC_NEW_SCRIPT, IDC_DELETE_SCRIPT). */
#define IDM_MENU_FIRST 5001
#define IDM_EDIT_SCRIPT 5001
#define IDM_RUN_SCRIPT 5002
#define IDM_SHELL_TAB 5005
#define IDM_NEW_FOLDER 5006
#define IDM_DELETE_FOLDER 5007
#define IDM_OPEN_FOLDER 5010
#define IDM_PACKAGE_REINSTALL 5012
#define IDM_PACKAGE_FOLDER 5013
#define IDM_PACKAGE_INFO 5018
#define IDM_PACKAGE_GOOGLE 5021
#define IDM_PACKAGE_EDIT 5022
#define IDM_SITE_PACKAGES_FOLDER 5031
#define IDM_HISTORY_FOLDER 5032
#define IDM_PACKAGE_PYPI 5034
#define IDM_SERVE_SYSEXEC 5036
#define IDM_WEBSITE_RUN 5037
#define IDM_WEBSITE_GOTO_FOLDER 5038
#define IDM_WEBSITE_FORUM 5039
#define IDM_WEBSITE_ACCOUNT 5040
#define IDM_LOGS 5043
#define IDM_GOTO_FOLDER 5044
#define IDM_OPEN_SCRIPT_FOLDER 5045
#define IDM_MENU_LAST 5045
#define IDM_EDITOR_OLD 1084
#define IDM_RESTART 1087
#define IDM_DEBUG 1088
#define IDM_CLEAR 1105
#define IDM_CLOSE_ALL 1155
/* Test builds only: crash on purpose (the command's code says how) */
#define IDM_TEST_CRASH 9100

/* The pop-up menus, by index */
#define POPUP_EMPTY_AREA 0
#define POPUP_OPEN_FOLDER_SCRIPT 1
#define POPUP_OTHER_FOLDER_SCRIPT 2
#define POPUP_FOLDER_STRIP 3
#define POPUP_PACKAGE 4
#define POPUP_PACKAGE_VIEW 5
#define POPUP_CLOSE_ALL 6
#define POPUP_WEBSITE_ROW 7
#define POPUP_WEBSITE_EMPTY 8
#define POPUP_COUNT 9

/* Private window messages */
#define CVM_PAGE_SETUP (WM_USER + 2)        /* sent once to each fixed page when it is made */
#define CVM_SCRIPT_PAGE_SETUP (WM_USER + 4) /* posted to a script page after its script opened */
/* Sent to the main window by the pages; both act at once, on its thread. */
#define CVM_SHOW_POPUP (WM_APP + 1)         /* wParam: POPUP_* */
#define CVM_OPEN_SCRIPT (WM_APP + 2)        /* wParam: 1 to open for editing, lParam: the path; returns the slot */
#define CVM_SELECT_TAB (WM_APP + 3)         /* wParam: the tab index */
/* Sent or posted to the main window by worker threads. */
#define CVM_RUN_ON_UI_THREAD (WM_APP + 4)   /* lParam: the task; wParam: 1 when posted (the task is then freed) */
#define CVM_OFFER_TORCH (WM_APP + 5)        /* posted after a first start's set-up: the Torch question */
#define CVM_MAKE_HIDDEN_PAGES (WM_APP + 14) /* posted once the window shows: the pages not on show yet */
/* Sent to the main window from any thread, served on its thread. */
#define CVM_RUN_OUTPUT (WM_APP + 6)         /* lParam: a run reader's request (exec/panes.cpp) */
#define CVM_APPEND_LOG (WM_APP + 7)         /* lParam: text for the log pane */

/* The "Installers" dialog */
#define IDD_INSTALLERS 174
#define IDC_PYTHON_TARGET 1071
#define IDC_PYTHON_TARGET_LABEL 1072
#define IDC_INSTALLER_ITEMS 5000
#define IDC_DOWNLOADED 1152

/* The package manager: the "Python Package" dialog (its static line and
   version list are made at run time; Info, Folder and Online Info carry the
   package menu's commands), the library install dialog, and the progress of a
   pip run. */
#define IDD_PACKAGE 115
#define IDC_FRESH_INSTALL 1151
#define IDC_UNINSTALL 1152
#define IDD_INSTALL_LIB 900
#define IDC_LIB_NAME 9001
#define IDC_LIB_EXTRAS 9003
#define IDC_CHOOSE_DIRECTORY 9004
#define IDD_PIP_PROGRESS 116
#define IDC_PIP_PROGRESS_TEXT 1161
#define IDC_PIP_PROGRESS_COMMAND 1162

/* Packages: posted to the main window from worker threads, sent by the pages */
#define CVM_INVENTORY_CHANGED (WM_APP + 10) /* a logged run (pip) ended: refresh and refill */
#define CVM_MEASUREMENTS_READY (WM_APP + 11) /* a measurement thread wrote its file */
#define CVM_OFFER_MODULE (WM_APP + 12)      /* lParam: a new char[] module name, freed by the receiver */
#define CVM_SHOW_PACKAGE_MENU (WM_APP + 13) /* wParam: POPUP_*, lParam: the list view it acts on */
#define CVM_OPEN_PACKAGE (WM_APP + 15)      /* lParam: the name (sent, so it may live on the stack) */
#endif
