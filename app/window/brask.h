// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <memory>

#include "fw/winapp.h"
#include "settings/brasksettings.h"

// The application: settings, the document template of document, frame and view, the
// command line, and the About box.
class CBraskApp : public CWinApp {
public:
    CBraskApp();
    bool InitInstance() override;
    // The arguments after the program's name; set before Run.
    void SetArguments(std::vector<std::string> args) { m_args = std::move(args); }

    void OnAppAbout();

    // The program's settings over the store; made by InitInstance, handed to the document
    // and the windows it makes.
    CBraskSettings& GetBraskSettings() { return *m_pBraskSettings; }

private:
    std::vector<std::string> m_args;
    std::unique_ptr<CBraskSettings> m_pBraskSettings;
};

// The About box: icon, version and copyright.
class CAboutBox : public QDialog {
public:
    explicit CAboutBox(QWidget* pParent = nullptr);
};

extern CBraskApp theApp;
