// SPDX-License-Identifier: MIT
#include "resstring.h"

#include <QStringList>

#include "stringtable.h"

QString CResString::Load(UINT nID) {
    const char* pszText = LoadResString(nID);
    return pszText ? QString::fromUtf8(pszText) : QString();
}

QString CResString::Prompt(UINT nID) {
    return Field(nID, 0);
}

QString CResString::Tooltip(UINT nID) {
    return Field(nID, 1);
}

QString CResString::Field(UINT nID, int nField) {
    const QStringList fields = Load(nID).split(QLatin1Char('\n'));
    return nField < fields.size() ? fields[nField] : QString();
}
