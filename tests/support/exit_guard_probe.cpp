// A Qt Test program whose test function ends the process through exit(0): with the exit guard
// linked in, the run fails (the test `exit_guard_probe` expects exactly that).

#include <QtTest>

#include <cstdlib>

class ExitGuardProbe : public QObject {
    Q_OBJECT
private slots:
    void endsTheProcessInTheMiddle() { std::exit(0); }
};

QTEST_GUILESS_MAIN(ExitGuardProbe)
#include "exit_guard_probe.moc"
