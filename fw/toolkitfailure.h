// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

// Turns what Qt reports but does not survive into a message on standard error and an exit
// status. A thread that Qt could not start (the D-Bus connection, the X event reader) is
// waited for in vain, so the program ends with status 1 at once. A fatal error while the
// QApplication is made (an X server that does not answer, no platform plugin) would abort;
// it ends the program with status 2. Every message goes on to the handler installed before.
class CToolkitFailure {
public:
    static void Install();
    // Whether the QApplication is being made.
    static void SetStarting(bool bStarting);

    static constexpr int kThreadStatus = 1;
    static constexpr int kStartStatus = 2;

private:
    static void Handle(QtMsgType eType, const QMessageLogContext& context, const QString& strText);
};
