// SPDX-License-Identifier: MIT
#include "fw/resstring.h"

#include <QRegularExpression>
#include <QStringList>

#include "fw/resourcetables.h"

QString CResString::Load(UINT nID) {
    const char* pszText = CResourceTables::InForce().String(nID);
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

QString CResString::PlainMenuText(const QString& strText) {
    static const QRegularExpression s_accessKey(QStringLiteral("\\(&[^)]\\)"));
    QString strPlain = strText.section(QLatin1Char('\t'), 0, 0);
    strPlain.remove(s_accessKey);
    strPlain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    strPlain.remove(QLatin1Char('&'));
    strPlain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (strPlain.endsWith(QStringLiteral("..."))) {
        strPlain.chop(3);
    }
    return strPlain.trimmed();
}
