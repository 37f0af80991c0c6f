// SPDX-License-Identifier: MIT
#include "res/stringtable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Sorted by id for the binary search below.
constexpr std::pair<UINT, const char*> s_strings[] = {
    {IDP_OLE_INIT_FAILED, "OLE の初期化に失敗しました。"},
    {IDR_MAINFRAME, "BRASK\n\nBRASK\nBrask Files (*.bsk)\n.bsk\nBrask.Document\nVornsize.Document"},
    {IDS_SHELL_ERROR, "エラーです\r\n%08X\r\n%s"},
    {IDS_GO_UP, "1つ上のディレクトリへ"},
    {IDS_SCAN_PROGRESS, "%s を走査中: %s 個のファイル、%s Bytes (Esc で中止)"},
    {IDS_SCAN_STOPPED, "走査を中止しました。表示は途中までの集計です。"},
    {IDS_INCOMPLETE_MARK, "⚠ "},
    {IDS_UNREADABLE_BELOW,
     "この中の %1 個のフォルダを読み取れませんでした。その中身はこの数値に含まれていません。"},
    {IDS_STOPPED_BELOW, "走査を中止したため、この数値は途中までの集計です。"},
    {IDS_UNREADABLE_FOLDERS, "%1 個のフォルダを読み取れませんでした。"},
    {IDS_ACC_FOLDER_ROW, "フォルダ %1、%2 バイト、%3"},
    {IDS_ACC_FILE_ROW, "ファイル %1、%2 バイト、%3"},
    {IDS_TITLE_SCANNING, "%1 を走査中"},
    {IDS_PROGRAM_MISSING, "プログラム %1 が見つからないため、起動できませんでした。"},
    {IDS_PROGRAM_FAILED, "プログラム %1 を起動できませんでした: %2"},
    {IDS_PROGRAM_PACKAGE, "%1 は %2 パッケージに入っています。インストールしてください。"},
    {IDS_PROP_CONTENTS, "内容:"},
    {IDS_PROP_CONTENTS_TEXT, "%1 個のファイル、%2 個のフォルダ"},
    {IDS_PROP_OWNER, "所有者:"},
    {IDS_PROP_GROUP, "グループ:"},
    {IDS_PROP_PERMISSIONS, "アクセス権:"},
    {IDS_PROP_COUNTING, "数えています…"},
    {IDS_ACC_LIST, "フォルダの中身の一覧"},
    {IDS_ACC_MESSAGE_PANE, "メッセージ"},
    {IDS_ACC_CAPS_PANE, "Caps Lock"},
    {IDS_ACC_NUM_PANE, "Num Lock"},
    {IDS_ACC_SCRL_PANE, "Scroll Lock"},
    {IDS_ACC_MORE_BUTTONS, "ほかのボタン"},
    {IDS_ACC_SIZE_GRIP, "ウィンドウの大きさを変えるつまみ"},
    {IDS_TRASH_ASK_FILE, "ファイル %1 (%2 Bytes) をゴミ箱に移動しますか?"},
    {IDS_TRASH_ASK_FOLDER, "フォルダ %1 とその中身 (%2 Bytes) をゴミ箱に移動しますか?"},
    {IDS_TRASH_FAILED, "%1 をゴミ箱に移動できませんでした。項目はそのまま残っています。\n%2"},
    {IDS_TRASH_NO_TRASH,
     "%1 を入れられるゴミ箱がないため、ゴミ箱に移動できませんでした。項目はそのまま残っています。"
     "\n%2"},
    {IDS_TRASH_SHOWN_FOLDER, "表示中のフォルダと、それより上のフォルダはゴミ箱に移動できません。"},
    {IDS_COLUMN_CHANGE, "前回比"},
    {IDS_CHANGE_NEW, "新規"},
    {IDS_CHANGE_GONE, "削除"},
    {IDS_TIP_SIZE, "サイズ: %1 バイト (%2)"},
    {IDS_TIP_DISK_SIZE, "ディスク使用量: %1 バイト (%2)"},
    {IDS_TIP_CONTENTS, "中身: %1 個のファイル、%2 個のフォルダ"},
    {IDS_TIP_MODIFIED, "更新日時: %1"},
    {IDS_TIP_CHANGE, "前回比 (見かけのサイズ): %1 バイト (保存時 %2 バイト)"},
    {IDS_TIP_CHANGE_NEW, "前回比: 新規 (結果ファイルになかった項目)"},
    {IDS_TIP_CHANGE_GONE, "前回比: 削除 (保存時 %1 バイト、いまはありません)"},
    {IDS_SCAN_PROGRESS_DISK, "%s を走査中: %s 個のファイル、ディスク使用量 %s Bytes (Esc で中止)"},
    {ID_INDICATOR_MEASURE, "ディスク使用量"},  // the wider of the two measures' names
    {IDS_COMPARED_FILE, "前回比: %1 (%2 保存)"},
    {IDS_UNFOLLOWED_FOLDERS,
     "%1 個のフォルダは変更の通知が届かないため、%2 秒ごとに読み直します。"},
    {IDS_FOLDER_GONE_TITLE, "(このパスにはありません)"},
    {IDS_TIP_LINKED_FILES,
     "この中の %1 個のファイルには別の名前もあります。このフォルダの外の名前を通した変更は、"
     "F5 で読み直すまで反映されないことがあります。"},
    {IDS_KIND_PICTURE, "画像"},
    {IDS_KIND_VIDEO, "動画"},
    {IDS_KIND_AUDIO, "音声"},
    {IDS_KIND_ARCHIVE, "アーカイブ"},
    {IDS_KIND_DOCUMENT, "文書"},
    {IDS_KIND_CODE, "ソースコード"},
    {IDS_KIND_BINARY, "プログラム"},
    {IDS_KIND_OTHER, "その他"},
    {IDS_NO_EXTENSION, "(拡張子なし)"},
    {IDS_ACC_LARGEST_FILES, "大きいファイルの一覧"},
    {IDS_ACC_FILE_KINDS, "ファイルの種類の一覧"},
    {IDS_COLUMN_NAME, "名前"},
    {IDS_COLUMN_SIZE, "サイズ"},
    {IDS_COLUMN_SHARE, "割合"},
    {IDS_COLUMN_KIND, "種類"},
    {IDS_COLUMN_FILES, "ファイル数"},
    {IDS_COLUMN_GRAPH, "グラフ"},
    {IDS_TAB_TREEMAP, "ツリーマップ"},
    {IDS_TAB_LARGEST_FILES, "大きいファイル"},
    {IDS_TAB_FILE_KINDS, "ファイルの種類"},
    {IDS_ACC_TREEMAP, "フォルダの中身のツリーマップ"},
    {IDS_TILE_MERGED, "%1 の中の小さな項目"},
    {IDS_ACC_OVERVIEW, "フォルダ全体の概要"},
    {IDS_EXPORT_TITLE, "エクスポート"},
    {IDS_EXPORT_FILTER, "ディスク使用量のエクスポート (*.json)"},
    {IDS_EXPORT_FAILED, "%1 に書き出せませんでした。\n%2"},
    {IDS_EXPORT_UNREADABLE, "%1 はエクスポートとして読めませんでした。\n%2"},
    {IDS_EXPORT_SHOWN, "エクスポート %1 を表示しています: %2 に %3 で作成"},
    {IDS_EXPORT_OPEN_FILTER, "結果ファイルとエクスポート (*.bsk *.json *.gz)"},
    {IDS_EXPORT_MADE_UNKNOWN, "不明"},
    {IDS_RULES_TITLE, "走査の設定"},
    {IDS_RULES_PATTERNS, "除外するパターン(&P) (1 行に 1 つ):"},
    {IDS_RULES_PATTERNS_HELP,
     "名前に合わせるパターン (例: *.tmp) か、パスの終わりに合わせるパターン (例: build/cache) "
     "を 1 行に 1 つ書きます。/ で始まるパターンは絶対パスに合わせ、末尾の / はフォルダだけに"
     "合わせます。"},
    {IDS_RULES_PATTERN_FILE, "パターンのファイル(&F):"},
    {IDS_RULES_BROWSE, "参照(&B)..."},
    {IDS_RULES_CACHES, "キャッシュのフォルダ (CACHEDIR.TAG のあるもの) を除外する(&C)"},
    {IDS_RULES_ONE_FILE_SYSTEM, "ほかのファイル システムに入らない(&X)"},
    {IDS_RULES_IN_FORCE, "走査の設定により %1 個の項目を除外しています。"},
    {IDS_RULES_FILE_UNREADABLE,
     "パターンのファイル %1 を読めません。そのパターンは使いません。\n%2"},
    {IDS_TIP_EXCLUDED, "走査の設定により除外されています"},
    {IDS_READ_PROGRESS, "%1 を読み込み中: %2 Bytes (Esc で中止)"},
    {IDS_READ_PROGRESS_OF, "%1 を読み込み中: %2 / %3 Bytes (Esc で中止)"},
    {IDS_SAVE_FAILED, "%1 に保存できませんでした。\n%2"},
    {IDS_TIP_DECODED_NAME, "文字として読むと: %1"},
    {IDS_FOLDER_UNREADABLE_TITLE, "(読めません)"},
    {IDS_FOLDER_UNREADABLE,
     "このフォルダを読む権限がありません (フォルダかその上のフォルダが閉じられています)。"
     "読めるようになると表示します。"},
    {IDS_FOLDER_GONE, "このパスにフォルダがありません。作られると表示します。"},
    {IDS_UNFOLLOWED_BEYOND_LIMIT,
     "うち %1 個は監視の上限を超えています (sysctl %2 で上げられます)。"},
    {IDS_ACC_MEASURE_PANE, "集計方法"},
    {IDS_ACC_COMPARISON_PANE, "比較している結果ファイル"},
    {IDS_TRASH_IS_LINK,
     "ゴミ箱のフォルダ %1 はシンボリックリンクです。"
     "リンク先はほかのユーザーのものかもしれないため、使いません。"},
    {IDS_TRASH_NOT_FOLDER, "ゴミ箱のフォルダ %1 の場所に、フォルダではないものがあります。"},
    {IDS_TRASH_OTHER_OWNER, "ゴミ箱のフォルダ %1 はほかのユーザーのものです。"},
    {IDS_TRASH_OPEN_TO_OTHERS,
     "ゴミ箱のフォルダ %1 にはほかのユーザーもアクセスできます。"
     "アクセス権を 700 にすると使えます。"},
    {IDS_TRASH_REMOTE_MOUNT,
     "%1 はネットワークまたは FUSE のファイルシステムです。"
     "所有者を確かめられないため、その最上位にはゴミ箱を作りません。"},
    {IDS_PROGRAM_EXITED, "プログラム %1 がエラーで終了しました (終了コード %2)。"},
    {IDS_PROGRAM_SIGNALED, "プログラム %1 が異常終了しました (シグナル %2)。"},
    {IDS_PROGRAM_STDERR, "%1 のエラー出力:"},
    {IDS_TERMINAL_MISSING,
     "%1 は端末の中で動くプログラムですが、端末エミュレータ (%2) がインストールされていないため、"
     "起動できませんでした。\nxterm などの端末エミュレータをインストールしてください。"},
    {IDS_ITEM_REFUSED, "%1 には何もしませんでした。\n%2"},
    {IDS_ITEM_ROOT_REPLACED,
     "一覧を読んだフォルダ %1 は、もうこのパスにはありません (移動されたか、別のフォルダに置き"
     "換わっています)。F5 で読み直してください。"},
    {IDS_ITEM_CANNOT_OPEN, "%1 を開けません: %2"},
    {IDS_ITEM_OUTSIDE_ROOT, "このパスはフォルダ %1 の中を指していません。"},
    {IDS_ITEM_NOT_FOLDER_ON_WAY,
     "途中の %1 はフォルダではなく%2です。リンクの先にあるものには何もしません。"},
    {IDS_ITEM_KIND_DIFFERS, "一覧では%1ですが、いまここにあるのは%2です。"},
    {IDS_ITEM_OBJECT_DIFFERS,
     "%1 は一覧を読んだときとは別のもの (デバイスまたは i ノードが違います) になっています。"},
    {IDS_ITEM_PATH_TOO_LONG,
     "パスが長すぎるため (%1 バイト、上限は %2 バイト)、このコマンドのプログラムに渡せません"
     " (ENAMETOOLONG)。"},
    {IDS_ITEM_KIND_FOLDER, "フォルダ"},
    {IDS_ITEM_KIND_NOT_FOLDER, "フォルダ以外のもの"},
    {IDS_ITEM_KIND_FILE, "ファイル"},
    {IDS_ITEM_KIND_LINK, "シンボリック リンク"},
    {IDS_ITEM_KIND_OTHER, "特殊なファイル"},
    {ID_GO_UP, "1つ上のﾃﾞｨﾚｸﾄﾘへ"},
    {ID_ITEM_TRASH, "項目をゴミ箱に移動します。ゴミ箱から元に戻せます\nゴミ箱に移動"},
    {ID_VIEW_APPARENT_SIZE, "ファイルの大きさ (見かけのサイズ) で集計します\n見かけのサイズ"},
    {ID_VIEW_DISK_USAGE, "ディスク上で実際に使われている容量で集計します\nディスク使用量"},
    {ID_VIEW_UNITS, "サイズを KiB・MiB・GiB などの単位付きで表示します\n単位付きで表示"},
    {ID_VIEW_FOLLOW_DISK, "ディスク上の変更を一覧にすぐ反映します\n自動更新"},
    {ID_VIEW_REFRESH, "表示中のフォルダをすべて読み直します\n最新の情報に更新"},
    {ID_VIEW_SORT_NAME, "名前で並べ替えます\n名前順"},
    {ID_VIEW_SORT_BYTES, "バイト数で並べ替えます\nバイト数順"},
    {ID_VIEW_SORT_PERCENT, "割合で並べ替えます\n割合順"},
    {ID_VIEW_SORT_GRAPH, "グラフの長さで並べ替えます\nグラフ順"},
    {ID_VIEW_SORT_CHANGE, "結果ファイルからの増減で並べ替えます\n前回比順"},
    {ID_VIEW_SORT_REVERSE, "並べ替えの向きを逆にします\n逆順"},
    {ID_VIEW_SORT_KEEP,
     "選んだ並べ替えを、ほかのフォルダへ移っても次に起動しても保ちます\n並べ替えを保つ"},
    {ID_VIEW_TREEMAP, "フォルダ全体をツリーマップで表示します\nツリーマップ"},
    {ID_VIEW_LARGEST_FILES, "フォルダの下の大きいファイルを一覧にします\n大きいファイル"},
    {ID_VIEW_FILE_KINDS, "フォルダの下のファイルを種類ごとに集計します\nファイルの種類"},
    {ID_FILE_EXPORT,
     "表示中のフォルダの下をすべて、ncdu や gdu でも読めるファイルに書き出します\nエクスポート"},
    {ID_VIEW_SCAN_RULES, "走査で除外するものを設定します\n走査の設定"},
    {AFX_IDS_APP_TITLE, "Brask"},
    {AFX_IDS_IDLEMESSAGE, "ヘルプを表示するには F1 キーを押してください。"},
    {AFX_IDS_HELPMODEMESSAGE, "ヘルプを使用するオブジェクトを選択"},
    {ID_FILE_NEW, "新規にファイルを作成\n新規ファイル"},
    {ID_FILE_OPEN, "既存のファイルを開く\n開く"},
    {ID_FILE_SAVE, "作業中のファイルを上書きして保存\n保存"},
    {ID_FILE_SAVE_AS, "作業中のファイルを新しい名前で保存\n名前をつけて保存"},
    {ID_FILE_PRINT, "印刷\n結果を印刷します"},
    {ID_FILE_MRU_FILE1, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE1 + 1, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE1 + 2, "指定のファイルを開く"},
    {ID_FILE_MRU_FILE4, "指定のファイルを開く"},
    {ID_APP_ABOUT, "プログラム情報、バージョン、著作権を表示します。\nバージョン情報"},
    // A backslash, not a line break, before the last word: the whole text is the prompt.
    {ID_APP_EXIT, "アプリケーションを終了し、ファイルの保存を指示\\終了"},
    {ID_HELP_FINDER, "ヘルプ トピックの一覧\nヘルプ トピック"},
    {ID_CONTEXT_HELP,
     "クリックしたボタンやメニュー、ウィンドウについてヘルプを表示します。\nヘルプ"},
    {ID_HELP, "現在のタスクまたはコマンドのヘルプを表示\nヘルプ"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_VIEW_TOOLBAR, "ツール バーの 表示/非表示\nツール バーの表示切り替え"},
    {ID_VIEW_STATUS_BAR, "ステータス バーの 表示/非表示\nステータス バーの表示切り替え"},
    {AFX_IDS_OPENFILE, "Open"},
    {AFX_IDS_SAVEFILE, "Save As"},
    {AFX_IDS_ALLFILTER, "All Files (*)"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "Failed to open document."},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "Failed to save document."},
    {AFX_IDP_ASK_TO_SAVE, "Save changes to %1?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "Failed to launch help."},
    {AFX_IDP_FAILED_INVALID_FORMAT, "Unexpected file format."},
    {AFX_IDP_COMMAND_FAILURE, "Command failed."},
    {AFX_IDS_UNREGISTERED,
     "System registry entries have been removed and the INI file (if any) was deleted."},
    {AFX_IDP_OUT_OF_RESOURCES,
     "メモリまたはシステム資源が足りなくなったため、Brask を終了します。(%1)"},
};

constexpr auto SortedStrings() {
    std::array<std::pair<UINT, const char*>, std::size(s_strings)> strings{};
    std::copy(std::begin(s_strings), std::end(s_strings), strings.begin());
    std::sort(strings.begin(), strings.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return strings;
}

constexpr auto s_sortedStrings = SortedStrings();

}  // namespace

const char* LoadResString(UINT nID) {
    const auto it = std::lower_bound(s_sortedStrings.begin(), s_sortedStrings.end(), nID,
                                     [](const auto& entry, UINT n) { return entry.first < n; });
    return it != s_sortedStrings.end() && it->first == nID ? it->second : nullptr;
}

const char* LoadWhatsThisString(UINT nID) {
    static constexpr std::pair<UINT, const char*> s_texts[] = {
        {ID_FILE_NEW, "別のフォルダを選んで、その中の容量を一覧表示します。"},
        {ID_FILE_OPEN,
         "保存した結果ファイル (.bsk) を開き、記録されているフォルダを改めて走査します。"},
        {ID_FILE_SAVE,
         "いまの結果を結果ファイルに保存します。初めて保存するときは名前を尋ねます。"},
        {ID_GO_UP, "1 つ上のフォルダへ移動します。ルート (/) では使えません。"},
        {ID_VIEW_APPARENT_SIZE,
         "ファイルの大きさで集計します。結果ファイルに保存されるのもこの数値です。"},
        {ID_VIEW_DISK_USAGE,
         "ディスク上で実際に使われている容量で集計します。中身のない部分は数えず、ハード リンク"
         "は 1 回だけ数えます。"},
        {ID_VIEW_UNITS,
         "バイト数と前回比を KiB・MiB・GiB・TiB の単位付き (小数 1 桁) で表示します。タイトルは"
         "正確なバイト数のままで、並べ替えもバイト数で行います。"},
        {ID_VIEW_FOLLOW_DISK,
         "オンのときは、表示中のフォルダの中でファイルが作られたり、大きさが変わったり、"
         "削除されたりすると、一覧と合計がすぐに更新されます。"},
        {ID_VIEW_REFRESH,
         "表示中のフォルダを、覚えている内容を使わずにすべて読み直します。ネットワーク上の"
         "フォルダなど、変更を知らせないファイル システムで使います。"},
        {ID_FILE_EXPORT,
         "表示中のフォルダの下にあるものすべてを、ncdu や gdu と同じ JSON 形式のファイルに書き"
         "出します。画面のないサーバーなどで ncdu -f や brask --report で読めます。"},
        {ID_VIEW_SCAN_RULES,
         "パターンに合う名前やパス、キャッシュのフォルダ、ほかのファイル システムを走査から除外"
         "します。除外した項目は 0 バイトと数え、ツールチップに除外されていると表示します。"},
        {ID_VIEW_TREEMAP,
         "一覧の下に、表示中のフォルダの下にあるものすべてを、大きさに比例した面積の長方形で"
         "表示します。クリックでその項目を含む行を選び、ダブルクリックでフォルダの中へ移動します"
         "。"},
        {ID_VIEW_LARGEST_FILES,
         "一覧の下に、表示中のフォルダの下のどこかにある大きいファイル 100 個を表示します。"
         "Enter キーでそのファイルのあるフォルダへ移動します。"},
        {ID_VIEW_FILE_KINDS,
         "一覧の下に、表示中のフォルダの下のファイルを種類と拡張子ごとに集計して表示します。"
         "選んだ種類のファイルはツリーマップで色付きになります。"},
        {ID_APP_ABOUT, "Brask のバージョンと著作権を表示します。"},
        {ID_CONTEXT_HELP,
         "このボタンを押してから画面の一部をクリックすると、その説明が表示されます。"},
        {AFX_IDW_PANE_FIRST,
         "フォルダの直下にある項目の一覧です。フォルダは黒、ファイルは青で表示し、黄色の棒は"
         "いちばん大きい項目に対する割合です。見出しをクリックすると並べ替え、フォルダをダブル"
         "クリックするとその中へ移動します。右クリックで項目のメニューが開きます。"},
        {ID_VIEW_STATUS_BAR,
         "ステータス バーです。メニューやボタンの説明、走査の進み具合、Caps Lock・Num Lock・"
         "Scroll Lock の状態を表示します。"},
    };
    for (const auto& [nTextID, pszText] : s_texts) {
        if (nTextID == nID) {
            return pszText;
        }
    }
    return nullptr;
}
