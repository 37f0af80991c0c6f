// SPDX-License-Identifier: MIT
#include <QtTest>
#include <stdexcept>

#include "fw/dialogservice.h"
#include "fw/processlauncher.h"

namespace {

// Stand-ins that are never asked anything: only which service is in use is checked.
class CSilentDialogs : public CDialogService {};
class CSilentLauncher : public CProcessLauncher {};

// Nests overrides of Service through Scope as a test's fixture and its own checks do, an
// inner one for the real service among them, and checks that each end gives back the one
// before, whether the scope closes or is left by an exception (a failed check returns early
// the same way).
template <typename Scope, typename Service, typename Fake>
void CheckNesting() {
    Service* const pReal = &Service::Get();
    Fake outer;
    Fake inner;
    {
        const Scope first(&outer);
        QCOMPARE(&Service::Get(), &outer);
        {
            const Scope second(&inner);
            QCOMPARE(&Service::Get(), &inner);
            {
                const Scope real(nullptr);
                QCOMPARE(&Service::Get(), pReal);
            }
            QCOMPARE(&Service::Get(), &inner);
        }
        QCOMPARE(&Service::Get(), &outer);
        try {
            const Scope thrown(&inner);
            throw std::runtime_error("left early");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(&Service::Get(), &outer);
    }
    QCOMPARE(&Service::Get(), pReal);
}

}  // namespace

class ScopedOverridesTest : public QObject {
    Q_OBJECT

private slots:
    void dialogServiceComesBackAsItWas() {
        CheckNesting<CScopedDialogService, CDialogService, CSilentDialogs>();
    }
    void launcherComesBackAsItWas() {
        CheckNesting<CScopedLauncher, CProcessLauncher, CSilentLauncher>();
    }
};

QTEST_MAIN(ScopedOverridesTest)
#include "scopedoverrides_test.moc"
