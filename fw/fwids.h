// SPDX-License-Identifier: MIT
#pragma once

// The framework's own command, string and window ids: those its classes act on or load
// themselves. The program adds its own beside them; the texts are the program's. Values
// must stay stable.

using UINT = unsigned int;

// The main window's menu, accelerators, icon, tool bar and document template string
constexpr UINT IDR_MAINFRAME = 128;

// Commands of the framework
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_FILE_PRINT_DIRECT = 57608;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_FILE4 = 57619;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_CONTEXT_HELP = 57669;
constexpr UINT ID_HELP = 57670;
constexpr UINT ID_DEFAULT_HELP = 57671;
constexpr UINT ID_NEXT_PANE = 57680;
constexpr UINT ID_PREV_PANE = 57681;
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Child windows
constexpr UINT AFX_IDW_PANE_FIRST = 59648;  // the view

// Status bar panes
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_CAPS = 59137;
constexpr UINT ID_INDICATOR_NUM = 59138;
constexpr UINT ID_INDICATOR_SCRL = 59139;

// What assistive technologies call the status bar's own panes, the tool bar's button for
// those that do not fit, and the size grip
constexpr UINT IDS_ACC_MESSAGE_PANE = 151;
constexpr UINT IDS_ACC_CAPS_PANE = 152;
constexpr UINT IDS_ACC_NUM_PANE = 153;
constexpr UINT IDS_ACC_SCRL_PANE = 154;
constexpr UINT IDS_ACC_MORE_BUTTONS = 155;
constexpr UINT IDS_ACC_SIZE_GRIP = 156;

// Strings of the helper programs: those that do not start, fail after they started or need
// a terminal
constexpr UINT IDS_PROGRAM_MISSING = 142;   // %1: a helper program that is not installed
constexpr UINT IDS_PROGRAM_FAILED = 143;    // %1: a helper program, %2: why it did not start
constexpr UINT IDS_PROGRAM_PACKAGE = 144;   // %1: a helper program, %2: its Debian package
constexpr UINT IDS_PROGRAM_EXITED = 200;    // %1 a helper that failed at once, %2 its exit status
constexpr UINT IDS_PROGRAM_SIGNALED = 201;  // %1 a helper that failed at once, %2 the signal
constexpr UINT IDS_PROGRAM_STDERR = 202;    // %1 a helper: what it wrote to standard error follows
constexpr UINT IDS_TERMINAL_MISSING = 203;  // %1 a program that runs in a terminal, %2 the terminal

// A document that could not be saved: %1 the file, %2 why
constexpr UINT IDS_SAVE_FAILED = 332;

// Strings of the framework
constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;
constexpr UINT AFX_IDS_HELPMODEMESSAGE = 57346;
constexpr UINT AFX_IDS_OPENFILE = 61440;
constexpr UINT AFX_IDS_SAVEFILE = 61441;
constexpr UINT AFX_IDS_ALLFILTER = 61442;
constexpr UINT AFX_IDS_UNTITLED = 61443;
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699;
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
constexpr UINT AFX_IDP_FAILED_TO_START_PRINT = 61702;
constexpr UINT AFX_IDP_FAILED_TO_LAUNCH_HELP = 61703;
constexpr UINT AFX_IDP_FAILED_INVALID_FORMAT = 61704;
constexpr UINT AFX_IDP_COMMAND_FAILURE = 61705;
constexpr UINT AFX_IDS_UNREGISTERED = 61707;
constexpr UINT AFX_IDP_OUT_OF_RESOURCES = 61720;  // %1: what ran out, as the system says
