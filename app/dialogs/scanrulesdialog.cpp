// SPDX-License-Identifier: MIT
#include "dialogs/scanrulesdialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fw/dialogservice.h"
#include "fw/resstring.h"
#include "res/stringtable.h"

// Lets the user edit the rules of a scan: exclusion patterns, a pattern file and two switches. The
// constructor copies the given settings into the widgets, and nothing is written back to them.
// GetSettings builds a new object from the widgets, so a caller reads it after the dialog was
// accepted and simply ignores it after Cancel.
CScanRulesDialog::CScanRulesDialog(const CScanRulesSettings& settings, QWidget* pParent)
    : QDialog(pParent),
      m_pPatterns(new QPlainTextEdit(settings.m_patterns.join(QLatin1Char('\n')), this)),
      m_pPatternFile(new QLineEdit(settings.m_strPatternFile, this)),
      m_pCaches(new QCheckBox(CResString::Load(IDS_RULES_CACHES), this)),
      m_pOneFileSystem(new QCheckBox(CResString::Load(IDS_RULES_ONE_FILE_SYSTEM), this)) {
    setWindowTitle(CResString::Load(IDS_RULES_TITLE));
    m_pCaches->setChecked(settings.m_bExcludeCaches);
    m_pOneFileSystem->setChecked(settings.m_bOneFileSystem);
    // Tab moves on to the next field instead of entering a tab character, so the keyboard can
    // leave the editor.
    m_pPatterns->setTabChangesFocus(true);
    m_pPatterns->setWhatsThis(CResString::Load(IDS_RULES_PATTERNS_HELP));

    auto* pPatternsLabel = new QLabel(CResString::Load(IDS_RULES_PATTERNS), this);
    pPatternsLabel->setBuddy(m_pPatterns);
    auto* pFileLabel = new QLabel(CResString::Load(IDS_RULES_PATTERN_FILE), this);
    pFileLabel->setBuddy(m_pPatternFile);
    auto* pBrowse = new QPushButton(CResString::Load(IDS_RULES_BROWSE), this);
    connect(pBrowse, &QPushButton::clicked, this, &CScanRulesDialog::ChoosePatternFile);
    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(m_pPatternFile, 1);
    pFileRow->addWidget(pBrowse);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pPatternsLabel);
    pLayout->addWidget(m_pPatterns, 1);
    pLayout->addWidget(pFileLabel);
    pLayout->addLayout(pFileRow);
    pLayout->addWidget(m_pCaches);
    pLayout->addWidget(m_pOneFileSystem);
    pLayout->addWidget(pButtons);
}

CScanRulesSettings CScanRulesDialog::GetSettings() const {
    CScanRulesSettings settings;
    for (const QString& strLine : m_pPatterns->toPlainText().split(QLatin1Char('\n'))) {
        // Blank lines are dropped, but a pattern keeps its own spaces: the lines "*.o", "" and "
        // a" give the two patterns "*.o" and " a". The file path below is trimmed.
        if (!strLine.trimmed().isEmpty()) {
            settings.m_patterns << strLine;
        }
    }
    settings.m_strPatternFile = m_pPatternFile->text().trimmed();
    settings.m_bExcludeCaches = m_pCaches->isChecked();
    settings.m_bOneFileSystem = m_pOneFileSystem->isChecked();
    return settings;
}

void CScanRulesDialog::ChoosePatternFile() {
    const auto chosen =
        CDialogService::Get().ChooseOpenFile(this, CResString::Load(IDS_RULES_PATTERN_FILE_TITLE),
                                             {CResString::Load(AFX_IDS_ALLFILTER)});
    // Without a choice the path already in the field stays.
    if (chosen) {
        // The chosen path comes as bytes in the file system's encoding, which decodeName turns
        // into text for the field.
        m_pPatternFile->setText(QFile::decodeName(QByteArray::fromStdString(*chosen)));
    }
}
