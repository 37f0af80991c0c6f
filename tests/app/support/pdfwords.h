// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>

// The words of a printed PDF as pdftotext reads them back, with their boxes in points.
struct CPdfWord {
    QString m_strText;
    QRectF m_box;
};

// What pdftotext reads from strPdf with the given options; empty when it fails.
inline QString PdfText(const QString& strPdf, const QStringList& options) {
    QProcess process;
    process.start("pdftotext", options + QStringList{strPdf, "-"});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of page nPage (from 1) of strPdf, in reading order. The CJK font maps some
// ideographs to their look-alike Kangxi radicals ("見" to U+2F92): NFKC maps them back.
inline QList<CPdfWord> PdfWords(const QString& strPdf, int nPage) {
    const QString strPage = QString::number(nPage);
    const QString strBoxes = PdfText(strPdf, {"-bbox", "-f", strPage, "-l", strPage});
    static const QRegularExpression s_word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<CPdfWord> words;
    for (const QRegularExpressionMatch& match : s_word.globalMatch(strBoxes)) {
        words.append({match.captured(5).normalized(QString::NormalizationForm_KC),
                      QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                             QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))});
    }
    return words;
}
