// SPDX-License-Identifier: MIT
#pragma once

#include "fw/fwids.h"

// The program's command, string and resource ids, beside the framework's: the numbers under
// which menus, accelerators, tool bar buttons, texts and handlers meet. Values must stay
// stable.

// Resources
constexpr UINT IDR_POPUP_ITEM = 4;  // the item menu of the list
constexpr UINT IDD_ABOUTBOX = 100;

// Commands of the program
constexpr UINT ID_GO_UP = 32771;
constexpr UINT ID_ITEM_OPEN = 32785;
constexpr UINT ID_ITEM_EDIT = 32786;
constexpr UINT ID_ITEM_EXPLORE = 32787;
constexpr UINT ID_ITEM_PRINT = 32788;
constexpr UINT ID_ITEM_PROPERTIES = 32793;
constexpr UINT ID_ITEM_TRASH = 32794;
constexpr UINT ID_VIEW_APPARENT_SIZE = 32795;  // the figures by logical size (the default)
constexpr UINT ID_VIEW_DISK_USAGE = 32796;     // the figures by space taken on disk
constexpr UINT ID_VIEW_UNITS = 32797;          // sizes in KiB, MiB... rather than exact bytes
constexpr UINT ID_VIEW_FOLLOW_DISK = 32800;    // the list follows the disk's changes by itself
constexpr UINT ID_VIEW_REFRESH = 32801;        // the folder shown is walked again in full
// The View menu's sort: a column each (radio), the other direction, and whether the sort stays
// across folders.
constexpr UINT ID_VIEW_SORT_NAME = 32802;
constexpr UINT ID_VIEW_SORT_BYTES = 32803;
constexpr UINT ID_VIEW_SORT_PERCENT = 32804;
constexpr UINT ID_VIEW_SORT_GRAPH = 32805;
constexpr UINT ID_VIEW_SORT_CHANGE = 32806;
constexpr UINT ID_VIEW_SORT_REVERSE = 32807;
constexpr UINT ID_VIEW_SORT_KEEP = 32808;
// The overview below the list: each of its parts shown or not.
constexpr UINT ID_VIEW_TREEMAP = 32809;
constexpr UINT ID_VIEW_LARGEST_FILES = 32810;
constexpr UINT ID_VIEW_FILE_KINDS = 32811;
// The whole tree shown, written in the terminal viewers' export format.
constexpr UINT ID_FILE_EXPORT = 32812;
constexpr UINT ID_VIEW_SCAN_RULES = 32813;  // what scans leave out
constexpr UINT ID_ITEM_DELETE = 32814;      // removes the item for good, not into the trash
// Back and forward through the folders shown.
constexpr UINT ID_GO_BACK = 32815;
constexpr UINT ID_GO_FORWARD = 32816;
constexpr UINT ID_ITEM_COPY_PATH = 32817;    // the item's path onto the clipboard
constexpr UINT ID_VIEW_FOLDER_TREE = 32818;  // the overview's tree of the folders below
constexpr UINT ID_FILE_EMPTY_TRASH = 32819;  // frees what a trash holds, after a question

// Strings of the program
constexpr UINT IDP_OLE_INIT_FAILED = 100;
constexpr UINT IDS_SHELL_ERROR = 129;
constexpr UINT IDS_GO_UP = 132;
constexpr UINT IDS_SCAN_PROGRESS = 133;
constexpr UINT IDS_SCAN_STOPPED = 134;
constexpr UINT IDS_INCOMPLETE_MARK = 135;     // before the name of a row whose figure lacks some
constexpr UINT IDS_UNREADABLE_BELOW = 136;    // %1: folders below the row that could not be read
constexpr UINT IDS_STOPPED_BELOW = 137;       // the row's figure stopped with the scan
constexpr UINT IDS_UNREADABLE_FOLDERS = 138;  // %1: folders of the list that could not be read
constexpr UINT IDS_ACC_FOLDER_ROW = 139;      // %1 name, %2 bytes, %3 share
constexpr UINT IDS_ACC_FILE_ROW = 140;
constexpr UINT IDS_TITLE_SCANNING = 141;      // %1: the folder being scanned
constexpr UINT IDS_PROP_CONTENTS = 145;       // the properties' labels
constexpr UINT IDS_PROP_CONTENTS_TEXT = 146;  // %1 files, %2 folders
constexpr UINT IDS_PROP_OWNER = 147;
constexpr UINT IDS_PROP_GROUP = 148;
constexpr UINT IDS_PROP_PERMISSIONS = 149;
constexpr UINT IDS_PROP_COUNTING = 167;   // a folder's size while what lies below is counted
constexpr UINT IDS_ACC_LIST = 150;        // what assistive technologies call the list
constexpr UINT IDS_TRASH_ASK_FILE = 170;  // %1 path, %2 bytes: whether to move it to the trash
constexpr UINT IDS_TRASH_ASK_FOLDER = 171;
constexpr UINT IDS_TRASH_FAILED = 172;        // %1 path, %2 the system's text for why not
constexpr UINT IDS_TRASH_NO_TRASH = 173;      // %1 path, %2 the system's text: no trash takes it
constexpr UINT IDS_TRASH_SHOWN_FOLDER = 174;  // the folder shown, or one above it, stays
constexpr UINT IDS_COLUMN_CHANGE = 175;       // the change column's title
constexpr UINT IDS_CHANGE_NEW = 176;          // a child that the result file did not have
constexpr UINT IDS_CHANGE_GONE = 177;         // a child that the result file had, gone now
constexpr UINT IDS_TIP_SIZE = 178;            // %1 exact bytes, %2 in units (apparent size)
constexpr UINT IDS_TIP_DISK_SIZE = 179;       // the same by disk usage
constexpr UINT IDS_TIP_CONTENTS = 180;        // %1 files, %2 folders below a folder
constexpr UINT IDS_TIP_MODIFIED = 181;        // %1 the time of the last change
constexpr UINT IDS_TIP_CHANGE = 182;          // %1 the change, %2 the stored bytes
constexpr UINT IDS_TIP_CHANGE_NEW = 183;
constexpr UINT IDS_TIP_CHANGE_GONE = 184;     // %1 the stored bytes
constexpr UINT IDS_SCAN_PROGRESS_DISK = 230;  // IDS_SCAN_PROGRESS counting space on disk
// Status bar panes of the program: which measure the figures are, and the result file that
// the change column compares with (%1 its path, %2 when it was saved).
constexpr UINT ID_INDICATOR_MEASURE = 231;
constexpr UINT ID_INDICATOR_COMPARISON = 232;
constexpr UINT IDS_COMPARED_FILE = 233;
constexpr UINT IDS_ACC_MEASURE_PANE = 234;
constexpr UINT IDS_ACC_COMPARISON_PANE = 235;
// Kept folders that no change reaches: %1 how many, %2 every how many seconds they are read
// again; then, when some of them are beyond the watches' limit, %1 how many of them.
constexpr UINT IDS_UNFOLLOWED_FOLDERS = 236;
constexpr UINT IDS_UNFOLLOWED_BEYOND_LIMIT = 237;
// The folder shown is no longer at its path: the title's part for its figures, and the
// status bar's text.
constexpr UINT IDS_FOLDER_GONE_TITLE = 238;
constexpr UINT IDS_FOLDER_GONE = 239;
// The folder shown cannot be read (it, or a folder above it, is closed to the user): the
// title's part for its figures, and the status bar's text.
constexpr UINT IDS_FOLDER_UNREADABLE_TITLE = 320;
constexpr UINT IDS_FOLDER_UNREADABLE = 321;
// A folder's tooltip: %1 files below it with more than one name.
constexpr UINT IDS_TIP_LINKED_FILES = 240;
// The overview's tables: the kinds of files in the order of EFileKind, so that a kind's name
// is IDS_KIND_PICTURE plus the kind; the row of the files that have no extension; what
// assistive technologies call the two tables; their column titles.
constexpr UINT IDS_KIND_PICTURE = 250;
constexpr UINT IDS_KIND_VIDEO = 251;
constexpr UINT IDS_KIND_AUDIO = 252;
constexpr UINT IDS_KIND_ARCHIVE = 253;
constexpr UINT IDS_KIND_DOCUMENT = 254;
constexpr UINT IDS_KIND_CODE = 255;
constexpr UINT IDS_KIND_BINARY = 256;
constexpr UINT IDS_KIND_OTHER = 257;
constexpr UINT IDS_NO_EXTENSION = 258;
constexpr UINT IDS_ACC_LARGEST_FILES = 259;
constexpr UINT IDS_ACC_FILE_KINDS = 260;
constexpr UINT IDS_COLUMN_NAME = 261;
constexpr UINT IDS_COLUMN_SIZE = 262;
constexpr UINT IDS_COLUMN_SHARE = 263;
constexpr UINT IDS_COLUMN_KIND = 264;
constexpr UINT IDS_COLUMN_FILES = 265;
constexpr UINT IDS_COLUMN_GRAPH = 266;
// The overview below the list: its parts' tabs, what assistive technologies call the treemap,
// and a tile's tooltip for what a folder holds too small to be drawn (%1 the folder).
constexpr UINT IDS_TAB_TREEMAP = 270;
constexpr UINT IDS_TAB_LARGEST_FILES = 271;
constexpr UINT IDS_TAB_FILE_KINDS = 272;
constexpr UINT IDS_ACC_TREEMAP = 273;
constexpr UINT IDS_TILE_MERGED = 274;
constexpr UINT IDS_ACC_OVERVIEW = 275;
// The export: its dialog's title and file types, and its failure (%1 the file, %2 why).
constexpr UINT IDS_EXPORT_TITLE = 276;
constexpr UINT IDS_EXPORT_FILTER = 277;
constexpr UINT IDS_EXPORT_FAILED = 278;
// An export opened: why it could not be read (%1 the file, %2 why); what the status bar says
// while it is shown (%1 the file, %2 when it was made, %3 the host or the program that made
// it); the Open dialog's file types that take it.
constexpr UINT IDS_EXPORT_UNREADABLE = 279;
constexpr UINT IDS_EXPORT_SHOWN = 280;
constexpr UINT IDS_EXPORT_OPEN_FILTER = 281;
constexpr UINT IDS_EXPORT_MADE_UNKNOWN = 282;
// The scan rules: the dialog's title and parts; what the status bar says while they are in
// force (%1 the items left out); a pattern file that could not be read (%1 the file, %2 why);
// the tooltip line of an item left out.
constexpr UINT IDS_RULES_TITLE = 283;
constexpr UINT IDS_RULES_PATTERNS = 284;
constexpr UINT IDS_RULES_PATTERNS_HELP = 285;
constexpr UINT IDS_RULES_PATTERN_FILE = 286;
constexpr UINT IDS_RULES_BROWSE = 287;
constexpr UINT IDS_RULES_CACHES = 288;
constexpr UINT IDS_RULES_ONE_FILE_SYSTEM = 289;
constexpr UINT IDS_RULES_IN_FORCE = 290;
constexpr UINT IDS_RULES_FILE_UNREADABLE = 291;
constexpr UINT IDS_TIP_EXCLUDED = 292;
// Strings of a file read on a thread of its own and of escaped names
constexpr UINT IDS_READ_PROGRESS = 330;     // %1 the file, %2 its bytes read so far
constexpr UINT IDS_READ_PROGRESS_OF = 331;  // the same, %3 the file's size
constexpr UINT IDS_TIP_DECODED_NAME = 333;  // %1 a name shown escaped, as text
// Why a trash was refused, after IDS_TRASH_NO_TRASH; %1 the trash folder at fault
constexpr UINT IDS_TRASH_IS_LINK = 190;
constexpr UINT IDS_TRASH_NOT_FOLDER = 191;
constexpr UINT IDS_TRASH_OTHER_OWNER = 192;
constexpr UINT IDS_TRASH_OPEN_TO_OTHERS = 193;
constexpr UINT IDS_TRASH_REMOTE_MOUNT = 194;  // %1 the top of the network or FUSE file system

// An item command refused because the item is not what its row shows: %1 the item, %2 why
// (one of the reasons below); the kinds that the reasons name.
constexpr UINT IDS_ITEM_REFUSED = 340;
constexpr UINT IDS_ITEM_ROOT_REPLACED = 341;      // %1 the folder read, now another at its path
constexpr UINT IDS_ITEM_CANNOT_OPEN = 342;        // %1 a path, %2 the system's text
constexpr UINT IDS_ITEM_OUTSIDE_ROOT = 343;       // %1 the folder the item is not below
constexpr UINT IDS_ITEM_NOT_FOLDER_ON_WAY = 344;  // %1 the component, %2 what it is
constexpr UINT IDS_ITEM_KIND_DIFFERS = 345;       // %1 what the row says, %2 what is there
constexpr UINT IDS_ITEM_OBJECT_DIFFERS = 346;     // %1 the path that names another object
constexpr UINT IDS_ITEM_PATH_TOO_LONG = 347;      // %1 the path's length in bytes, %2 the limit
constexpr UINT IDS_ITEM_KIND_FOLDER = 348;
constexpr UINT IDS_ITEM_KIND_NOT_FOLDER = 349;
constexpr UINT IDS_ITEM_KIND_FILE = 350;
constexpr UINT IDS_ITEM_KIND_LINK = 351;
constexpr UINT IDS_ITEM_KIND_OTHER = 352;

// Both sizes of an item, where a size is explained: each measure (%1 its exact bytes); a sparse
// file (%1 its disk bytes); a file of several names (%1 how many), and a name whose space is
// counted under another; a folder whose disk usage lies far below its size; the same in
// Properties; a largest file's other names (%1 how many); the measure pane's tooltip.
constexpr UINT IDS_TIP_APPARENT = 360;
constexpr UINT IDS_TIP_DISK = 361;
constexpr UINT IDS_TIP_SPARSE = 362;
constexpr UINT IDS_TIP_NAMES = 363;
constexpr UINT IDS_TIP_NAMES_ELSEWHERE = 364;
constexpr UINT IDS_TIP_FOLDER_BELOW = 365;
constexpr UINT IDS_PROP_DISK_USAGE = 366;
constexpr UINT IDS_PROP_NAMES = 367;
constexpr UINT IDS_LARGE_OTHER_NAMES = 368;
constexpr UINT IDS_MEASURE_PANE_TIP = 369;
// Removal for good: the question (%1 the item, %2 the disk bytes it frees, %3 files and %4
// folders that go) and its added lines (%1 bytes that other names keep, folders that could
// not be read, the mounts below, or a file's other names); the progress (%1 entries, %2
// bytes); the outcome (%1 the item, %2 bytes freed; a partial removal: %2 files, %3 folders,
// %4 bytes removed, %5 entries and %6 bytes left, %7 the first failure's path, %8 why; a
// stopped one: %1 entries and %2 bytes removed, %3 and %4 left; a refused one: %2 why); the
// question's buttons, which carry access keys.
constexpr UINT IDS_DELETE_ASK_FILE = 370;
constexpr UINT IDS_DELETE_ASK_FOLDER = 371;
constexpr UINT IDS_DELETE_ASK_LINKED = 372;
constexpr UINT IDS_DELETE_ASK_UNREADABLE = 373;
constexpr UINT IDS_DELETE_ASK_MOUNTS = 374;
constexpr UINT IDS_DELETE_PROGRESS = 375;
constexpr UINT IDS_DELETE_DONE = 376;
constexpr UINT IDS_DELETE_PARTIAL = 377;
constexpr UINT IDS_DELETE_STOPPED = 378;
constexpr UINT IDS_DELETE_ASK_FILE_LINKED = 379;
constexpr UINT IDS_DELETE_FAILED = 387;
constexpr UINT IDS_BUTTON_YES = 388;
constexpr UINT IDS_BUTTON_NO = 389;
// The trash after a move: its pane (%1 bytes) and tooltip (%1 the file system, %2 bytes in
// all, %3 those Brask put there); emptying it: the question (%1 the file system, %2 bytes in
// all, %3 items and %4 bytes of Brask's), its two choices, the outcome (%1 bytes freed; or %1
// items and %2 bytes left, %3 the first failure's path, %4 why).
constexpr UINT IDS_TRASH_PANE = 380;
constexpr UINT IDS_TRASH_PANE_TIP = 381;
constexpr UINT IDS_TRASH_EMPTY_ASK = 382;
constexpr UINT IDS_TRASH_EMPTY_OURS = 383;
constexpr UINT IDS_TRASH_EMPTY_ALL = 384;
constexpr UINT IDS_TRASH_EMPTIED = 385;
constexpr UINT IDS_TRASH_EMPTY_PARTIAL = 386;
// The overview's folder tree: its tab, its name for assistive technologies, a level's
// remainder row (%1 entries not shown), and what it shows while a scan runs.
constexpr UINT IDS_TAB_FOLDER_TREE = 390;
constexpr UINT IDS_ACC_FOLDER_TREE = 391;
constexpr UINT IDS_TREE_MORE = 392;
constexpr UINT IDS_TREE_SCANNING = 393;
constexpr UINT IDS_HISTORY_GONE = 394;  // %1 a folder of the history that is gone, skipped
// The treemap while its picture is made, and its key of kinds' colours.
constexpr UINT IDS_TREEMAP_COMPUTING = 395;
constexpr UINT IDS_ACC_TREEMAP_KEY = 396;
// Kinds of files added after IDS_KIND_OTHER, so their names do not follow the kinds' order.
constexpr UINT IDS_KIND_FONT = 397;
constexpr UINT IDS_KIND_TRANSLATION = 398;
constexpr UINT IDS_KIND_DISK_IMAGE = 399;
constexpr UINT IDS_KIND_PACKAGE = 400;
constexpr UINT IDS_KIND_DATABASE = 401;
// The free space of the shown folder's file system: the pane (%1 free for the user, %2 the
// whole), its tooltip (%1 the file system, %2 free for the user, %3 free in all, %4 the
// whole), and the names of the free-space and trash panes for assistive technologies.
constexpr UINT IDS_FREE_SPACE = 402;
constexpr UINT IDS_FREE_SPACE_TIP = 403;
constexpr UINT IDS_ACC_FREE_SPACE_PANE = 404;
constexpr UINT IDS_ACC_TRASH_PANE = 407;
constexpr UINT IDS_PATH_COPIED = 405;  // %1 the path put on the clipboard
// The title of the dialog that chooses the scan rules' pattern file.
constexpr UINT IDS_RULES_PATTERN_FILE_TITLE = 406;
// Status bar panes: the free space, and the trash's contents once something was moved there.
constexpr UINT ID_INDICATOR_FREE_SPACE = 410;
constexpr UINT ID_INDICATOR_TRASH = 411;

// Why an export cannot be read, one for each reason, and the byte where reading stopped.
constexpr UINT IDS_IMPORT_EMPTY = 620;
constexpr UINT IDS_IMPORT_CUT_SHORT = 621;
constexpr UINT IDS_IMPORT_ENDS_TOO_EARLY = 622;
constexpr UINT IDS_IMPORT_TOO_LARGE = 623;
constexpr UINT IDS_IMPORT_VERSION = 624;
constexpr UINT IDS_IMPORT_MINOR_VERSION = 625;
constexpr UINT IDS_IMPORT_MISPLACED_ARRAY = 626;
constexpr UINT IDS_IMPORT_MISPLACED_OBJECT = 627;
constexpr UINT IDS_IMPORT_MISPLACED_NUMBER = 628;
constexpr UINT IDS_IMPORT_MISPLACED_STRING = 629;
constexpr UINT IDS_IMPORT_MISPLACED_VALUE = 630;
constexpr UINT IDS_IMPORT_FOLDER_WITHOUT_INFO = 631;
constexpr UINT IDS_IMPORT_FOLDERS_TOO_DEEP = 632;
constexpr UINT IDS_IMPORT_VALUES_TOO_DEEP = 633;
constexpr UINT IDS_IMPORT_REPEATED_NAME = 634;
constexpr UINT IDS_IMPORT_NAME_NOT_STRING = 635;
constexpr UINT IDS_IMPORT_NOT_WHOLE_NUMBER = 636;
constexpr UINT IDS_IMPORT_LONE_LOW_SURROGATE = 637;
constexpr UINT IDS_IMPORT_LONE_HIGH_SURROGATE = 638;
constexpr UINT IDS_IMPORT_LONG_NAME = 639;
constexpr UINT IDS_IMPORT_LONG_PATH = 640;
constexpr UINT IDS_IMPORT_LONG_STRING = 641;
constexpr UINT IDS_IMPORT_LONG_NUMBER = 642;
constexpr UINT IDS_IMPORT_NO_NAME = 643;
constexpr UINT IDS_IMPORT_NAME_WITH_SLASH = 644;
constexpr UINT IDS_IMPORT_NAME_WITH_NUL = 645;
constexpr UINT IDS_IMPORT_DOT_NAME = 646;
constexpr UINT IDS_IMPORT_RELATIVE_PATH = 647;
constexpr UINT IDS_IMPORT_PATH_WITH_DOT = 648;
constexpr UINT IDS_IMPORT_SYNTAX = 649;
constexpr UINT IDS_IMPORT_GZIP_CANNOT_START = 650;
constexpr UINT IDS_IMPORT_GZIP_CUT_SHORT = 651;
constexpr UINT IDS_IMPORT_GZIP_CORRUPT = 652;
constexpr UINT IDS_IMPORT_AT_BYTE = 653;
