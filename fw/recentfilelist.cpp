// SPDX-License-Identifier: MIT
#include "fw/recentfilelist.h"

#include <QSettings>
#include <algorithm>

#include "fw/elidemiddle.h"

CRecentFileList::CRecentFileList(int nSize, const QString& strSection,
                                 const QString& strEntryFormat)
    : m_nSize(nSize), m_strSection(strSection), m_strEntryFormat(strEntryFormat) {}

void CRecentFileList::Add(const std::string& strPath) {
    std::erase(m_paths, strPath);
    m_paths.insert(m_paths.begin(), strPath);
    if (m_paths.size() > static_cast<std::size_t>(m_nSize)) {
        m_paths.resize(static_cast<std::size_t>(m_nSize));
    }
}

void CRecentFileList::Remove(int nIndex) {
    if (nIndex >= 0 && nIndex < GetSize()) {
        m_paths.erase(m_paths.begin() + nIndex);
    }
}

QString CRecentFileList::AbbreviateName(const QString& strPath, int nMaxChars) {
    if (strPath.size() <= nMaxChars) {
        return strPath;
    }
    const qsizetype nNameStart = strPath.lastIndexOf(QLatin1Char('/')) + 1;
    const QString strEllipsis =
        strPath.startsWith(QLatin1Char('/')) ? QStringLiteral("/...") : QStringLiteral("...");
    // Dropping leading folders only shortens the rest, so the first "/" at or after the point
    // where the rest fits behind the ellipsis is the cut that keeps the most: one search, not
    // one try per folder.
    const qsizetype nFirstFit =
        std::max<qsizetype>(1, strPath.size() - (nMaxChars - strEllipsis.size()));
    const qsizetype nCut = strPath.indexOf(QLatin1Char('/'), nFirstFit);
    if (nCut >= 0 && nCut < nNameStart) {
        return strEllipsis + strPath.mid(nCut);
    }
    return strPath.mid(nNameStart);
}

QString CRecentFileList::GetMenuText(int nIndex, int nMaxChars) const {
    QString strName = AbbreviateName(ShownPath((*this)[nIndex]), nMaxChars);
    strName.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(strName);
}

// A path that is not valid UTF-8 is kept as bytes, so it comes back exactly.
void CRecentFileList::ReadList(QSettings& settings) {
    m_paths.clear();
    settings.beginGroup(m_strSection);
    for (int i = 1; i <= m_nSize; ++i) {
        const QVariant value = settings.value(m_strEntryFormat.arg(i));
        const QByteArray path = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                        : value.toString().toUtf8();
        if (!path.isEmpty()) {
            m_paths.push_back(path.toStdString());
        }
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings& settings) const {
    settings.beginGroup(m_strSection);
    settings.remove(QString());
    for (int i = 0; i < GetSize(); ++i) {
        const QByteArray path = QByteArray::fromStdString(m_paths[static_cast<std::size_t>(i)]);
        const QString strText = QString::fromUtf8(path);
        if (strText.toUtf8() == path) {
            settings.setValue(m_strEntryFormat.arg(i + 1), strText);
        } else {
            settings.setValue(m_strEntryFormat.arg(i + 1), path);
        }
    }
    settings.endGroup();
}
