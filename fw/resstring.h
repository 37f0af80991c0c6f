// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "fw/fwids.h"

// Texts of the string table as the widgets take them.
class CResString {
public:
    // The whole string nID, or "" when there is none.
    static QString Load(UINT nID);
    // A command string's status-bar prompt: the part before "\n".
    static QString Prompt(UINT nID);
    // A command string's tooltip: the part after "\n", or "" when it has none.
    static QString Tooltip(UINT nID);
    // Field nField (from 0) of a "\n"-separated string such as the document template's.
    static QString Field(UINT nID, int nField);
    // A menu item's text as words alone, for assistive technologies and tool bar buttons:
    // without the key after "\t", the access key ("(&N)" or "&") and a closing "...".
    // "新規作成(&N)\tCtrl+N" -> "新規作成", "名前を付けて保存(&A)..." -> "名前を付けて保存".
    static QString PlainMenuText(const QString& strText);
};
