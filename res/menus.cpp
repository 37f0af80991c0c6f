// SPDX-License-Identifier: MIT
#include "res/menus.h"

namespace {

// Builds the program's menus, accelerator keys, tool bar buttons and status bar panes as tables in
// code. The helpers make one menu entry each, and Popup nests them into a tree. Each loader fills
// its tables on its first call, as function-local statics, and hands out const references that
// hold until the program ends. The tables are tied together by command ids alone: a command's menu
// text, keys and button meet under one number.
CMenuItemDef Item(UINT nID, const char* pszText, bool bGrayed = false) {
    return CMenuItemDef{nID, pszText, bGrayed, {}};
}

// The empty braces are the list of subitems, given only to reach the last field, which marks the
// entry as a radio item.
CMenuItemDef Radio(UINT nID, const char* pszText) {
    return CMenuItemDef{nID, pszText, false, {}, true};
}

CMenuItemDef Separator() {
    return CMenuItemDef{};
}

// Id 0, since a popup opens a list and gives no command itself.
CMenuItemDef Popup(const char* pszText, std::vector<CMenuItemDef> items) {
    return CMenuItemDef{0, pszText, false, std::move(items)};
}

}  // namespace

// Both menus are built on the first call, whichever is asked for; any other nID yields an empty
// menu, not an error.
const std::vector<CMenuItemDef>& LoadMenuResource(UINT nID) {
    // The letter after & is the access key and differs from the others within its popup. The text
    // after \t only names a shortcut: the key itself stands in LoadAccelerators, so change both
    // together.
    static const std::vector<CMenuItemDef> s_mainMenu = {
        Popup("ファイル(&F)",
              {
                  Item(ID_FILE_NEW, "新規作成(&N)\tCtrl+N"),
                  Item(ID_FILE_OPEN, "開く...(&O)\tCtrl+O"),
                  Item(ID_FILE_SAVE, "上書き保存(&S)\tCtrl+S"),
                  Item(ID_FILE_SAVE_AS, "名前を付けて保存(&A)..."),
                  Item(ID_FILE_EXPORT, "エクスポート(&E)..."),
                  Separator(),
                  // Replaced by the recent files; shown grayed while there are none.
                  Item(ID_FILE_MRU_FILE1, "最近使ったファイル", true),
                  Separator(),
                  Item(ID_APP_EXIT, "アプリケーションの終了(&X)"),
              }),
        Popup("表示(&V)",
              {
                  Item(ID_GO_BACK, "戻る(&P)\tAlt+Left"),
                  Item(ID_GO_FORWARD, "進む(&N)\tAlt+Right"),
                  Item(ID_GO_UP, "1つ上のディレクトリへ(&U)\tCtrl+U"),
                  Separator(),
                  Radio(ID_VIEW_APPARENT_SIZE, "見かけのサイズ(&Z)"),
                  Radio(ID_VIEW_DISK_USAGE, "ディスク使用量(&K)"),
                  Item(ID_VIEW_UNITS, "単位付きで表示(&B)"),
                  Popup("並べ替え(&O)",
                        {
                            Radio(ID_VIEW_SORT_NAME, "Name(&N)"),
                            Radio(ID_VIEW_SORT_BYTES, "Bytes(&B)"),
                            Radio(ID_VIEW_SORT_PERCENT, "ﾊﾟｰｾﾝﾄ(&P)"),
                            Radio(ID_VIEW_SORT_GRAPH, "ｸﾞﾗﾌ(&G)"),
                            Radio(ID_VIEW_SORT_CHANGE, "前回比(&C)"),
                            Separator(),
                            Item(ID_VIEW_SORT_REVERSE, "逆順(&R)"),
                            Item(ID_VIEW_SORT_KEEP, "並べ替えを保つ(&K)"),
                        }),
                  Separator(),
                  Item(ID_VIEW_FOLLOW_DISK, "自動更新(&A)"),
                  Item(ID_VIEW_REFRESH, "最新の情報に更新(&R)\tF5"),
                  Item(ID_VIEW_SCAN_RULES, "走査の設定(&G)..."),
                  Separator(),
                  Item(ID_VIEW_TREEMAP, "ツリーマップ(&M)"),
                  Item(ID_VIEW_LARGEST_FILES, "大きいファイル(&L)"),
                  Item(ID_VIEW_FILE_KINDS, "ファイルの種類(&Y)"),
                  Separator(),
                  Item(ID_VIEW_TOOLBAR, "ツール バー(&T)"),
                  Item(ID_VIEW_STATUS_BAR, "ステータス バー(&S)"),
              }),
        Popup("ヘルプ(&H)",
              {
                  Item(ID_HELP_FINDER, "トピックの検索(&H)"),
                  Separator(),
                  Item(ID_APP_ABOUT, "バージョン情報(&A)..."),
              }),
    };
    // One outer popup wraps the commands, so a caller finds them in the first element's subitems,
    // not at the top level.
    static const std::vector<CMenuItemDef> s_itemMenu = {
        Popup("Popup",
              {
                  Item(ID_ITEM_OPEN, "開く(&O)"),
                  Item(ID_ITEM_EDIT, "編集(&E)"),
                  Item(ID_ITEM_EXPLORE, "エクスプローラ(&X)"),
                  Item(ID_ITEM_PRINT, "印刷(&P)"),
                  Item(ID_ITEM_PROPERTIES, "プロパティ(&R)"),
                  Item(ID_ITEM_TRASH, "ゴミ箱に移動(&D)"),
              }),
    };
    // Static because a reference to it is returned; a local vector would be gone by then.
    static const std::vector<CMenuItemDef> s_none;
    return nID == IDR_MAINFRAME ? s_mainMenu : nID == IDR_POPUP_ITEM ? s_itemMenu : s_none;
}

const std::vector<CAcceleratorDef>& LoadAccelerators() {
    // A command may have several keys, as ID_GO_UP has Ctrl+U, Backspace and Alt+Up, but each key
    // is listed once.
    static const std::vector<CAcceleratorDef> s_accelerators = {
        {"Shift+F1", ID_CONTEXT_HELP},
        {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+S", ID_FILE_SAVE},
        {"F1", ID_HELP},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
        {"Ctrl+U", ID_GO_UP},
        {"F5", ID_VIEW_REFRESH},
        {"Ctrl+P", ID_FILE_PRINT},
        // The keys file managers go up with.
        {"Backspace", ID_GO_UP},
        {"Alt+Up", ID_GO_UP},
        // The keys browsers and file managers go back and forward with.
        {"Alt+Left", ID_GO_BACK},
        {"Alt+Right", ID_GO_FORWARD},
    };
    return s_accelerators;
}

const std::vector<UINT>& LoadToolBarButtons() {
    // The order also assigns the images, with separators not counted: ID_GO_BACK is at index 4 but
    // takes image 3. Adding or moving a button therefore means changing the bitmap too, while
    // moving a separator does not.
    static const std::vector<UINT> s_buttons = {
        ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_GO_BACK,
        ID_GO_FORWARD, ID_GO_UP,     ID_SEPARATOR, ID_APP_ABOUT, ID_CONTEXT_HELP,
    };
    return s_buttons;
}

const std::vector<CIndicatorDef>& StatusBarIndicators() {
    // ID_SEPARATOR stands for the message pane here, not for a gap as in the tool bar.
    static const std::vector<CIndicatorDef> s_indicators = {
        {ID_SEPARATOR, IDS_ACC_MESSAGE_PANE},
        {ID_INDICATOR_COMPARISON, IDS_ACC_COMPARISON_PANE},
        {ID_INDICATOR_MEASURE, IDS_ACC_MEASURE_PANE},
        {ID_INDICATOR_FREE_SPACE, IDS_ACC_FREE_SPACE_PANE},
        {ID_INDICATOR_TRASH, IDS_ACC_TRASH_PANE},  // hidden until the trash's figure is set
        {ID_INDICATOR_CAPS, IDS_ACC_CAPS_PANE},
        {ID_INDICATOR_NUM, IDS_ACC_NUM_PANE},
        {ID_INDICATOR_SCRL, IDS_ACC_SCRL_PANE},
    };
    return s_indicators;
}
