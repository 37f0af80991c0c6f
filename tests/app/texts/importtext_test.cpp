// SPDX-License-Identifier: MIT
// Every reason an export cannot be read has its own sentence in the window, with the name,
// key or limit it is about and the place where reading stopped.
#include <QSet>
#include <QtTest>

#include "fw/resourcetables.h"
#include "res/brasktables.h"
#include "texts/importtext.h"

// Builds one CImportFailure per reason by hand and passes it to ImportFailureText, so no export is
// read here. The sentences are compared with one another and with the figures planted in the
// failure, which catches two reasons sharing a text as well as a text that quotes the wrong
// figure.
class ImportTextTest : public QObject {
    Q_OBJECT

    CBraskTables m_tables;
    // Has to stay below m_tables, which its initialiser takes: members are built in this order and
    // destroyed in reverse, so the tables outlive it.
    CScopedResourceTables m_tablesInForce{m_tables};

private slots:
    void eachReasonIsSaidWithWhatItIsAbout() {
        using R = EImportReason;
        const struct {
            EImportReason m_eReason;
            const char* m_pszShown;  // of the detail or the limit, or nullptr
        } cases[] = {
            {R::kEmpty, nullptr},
            {R::kCutShort, nullptr},
            {R::kEndsTooEarly, nullptr},
            {R::kTooLarge, "4242"},
            {R::kVersion, "detail-x"},
            {R::kMinorVersion, nullptr},
            {R::kMisplacedArray, nullptr},
            {R::kMisplacedObject, nullptr},
            {R::kMisplacedNumber, nullptr},
            {R::kMisplacedString, nullptr},
            {R::kMisplacedValue, nullptr},
            {R::kFolderWithoutInfo, nullptr},
            {R::kFoldersTooDeep, "4242"},
            {R::kValuesTooDeep, "4242"},
            {R::kRepeatedName, "detail-x"},
            {R::kNameNotString, nullptr},
            {R::kNotWholeNumber, "detail-x"},
            {R::kLoneLowSurrogate, nullptr},
            {R::kLoneHighSurrogate, nullptr},
            {R::kLongName, "4242"},
            {R::kLongPath, "4242"},
            {R::kLongString, "4242"},
            {R::kLongNumber, "4242"},
            {R::kNoName, nullptr},
            {R::kNameWithSlash, nullptr},
            {R::kNameWithNul, nullptr},
            {R::kDotName, "detail-x"},
            {R::kRelativePath, nullptr},
            {R::kPathWithDot, "detail-x"},
            {R::kSyntax, nullptr},
            {R::kGzipCannotStart, nullptr},
            {R::kGzipCutShort, nullptr},
            {R::kGzipCorrupt, nullptr},
        };
        // Sentences met so far; a reason whose text is already in here fails with its number and
        // that text.
        QSet<QString> seen;
        for (const auto& test : cases) {
            CImportFailure failure;
            failure.m_eReason = test.m_eReason;
            // Detail and limit are both filled in for each reason, so a sentence that quotes the
            // wrong one has something to show.
            failure.m_strDetail = "detail-x";
            failure.m_nLimit = 4242;
            const QString strText = ImportFailureText(failure);
            const QString strCase = QString::number(static_cast<int>(test.m_eReason));
            QVERIFY2(!strText.isEmpty(), qPrintable(strCase));
            QVERIFY2(!seen.contains(strText), qPrintable(strCase + QLatin1Char(' ') + strText));
            seen.insert(strText);
            // The figure or word goes only where the sentence is about it.
            QCOMPARE(strText.contains(QStringLiteral("detail-x")) ||
                         strText.contains(QStringLiteral("4242")),
                     test.m_pszShown != nullptr);
            // The comparison above accepts either figure. This one settles which: kTooLarge must
            // show 4242, and "detail-x" in its place would fail here.
            if (test.m_pszShown != nullptr) {
                QVERIFY2(strText.contains(QString::fromUtf8(test.m_pszShown)), qPrintable(strText));
            }
            // Set only after the first call, so that strText is the bare sentence. The placed text
            // must begin with it unchanged and add the offset.
            failure.m_nOffset = 987654;
            const QString strPlaced = ImportFailureText(failure);
            QVERIFY2(strPlaced.startsWith(strText) && strPlaced.contains(QStringLiteral("987654")),
                     qPrintable(strPlaced));
        }
        // A failure left at its defaults gives no text at all.
        QCOMPARE(ImportFailureText(CImportFailure()), QString());
    }
};

QTEST_MAIN(ImportTextTest)
#include "importtext_test.moc"
