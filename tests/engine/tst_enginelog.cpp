/*
 * Tests wzSetupConsole::WriteLogLine on its two outputs. In consoleOutput, where logToStdout keeps
 * the value the engine is built with, lines go to stdout as Latin-1 with a newline and
 * WriteLogSignal is not emitted. With logToStdout false, each line goes only to the signal,
 * unchanged. FlagsOf maps three kinds of line to the windowOnly and processEvents arguments, and a
 * queued call posted before writing shows whether WriteLogLine ran the event loop.
 */
#include "engine/wzsetupconsole.h"
#include "support/capturedstdout.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

enum class LineKind { StepHeading, ItemLine, Notice };

struct LineFlags
{
    bool windowOnly;
    bool processEvents;
};

// Step headings ask for event processing, item lines are for the window only, and notices ask for
// neither.
LineFlags FlagsOf(LineKind kind)
{
    switch (kind) {
    case LineKind::StepHeading:
        return {false, true};
    case LineKind::ItemLine:
        return {true, false};
    case LineKind::Notice:
        // Notice falls through to the return after the switch, so every path returns a value.
        break;
    }
    return {false, false};
}

} // namespace

// Lets QFETCH and addColumn carry LineKind through QVariant.
Q_DECLARE_METATYPE(LineKind)

class TestEngineLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void consoleOutput_data();
    void consoleOutput();
    void consoleProcessesNoEvents();
    void windowSignal_data();
    void windowSignal();
    void windowProcessesEventsOnRequest_data();
    void windowProcessesEventsOnRequest();

private:
    // Queues a lambda that sets queuedCallRan. It runs only once the event loop processes posted
    // events.
    void PostQueuedCall();

    // Large (two entry tables), so kept on the heap as the console road does.
    std::unique_ptr<wzSetupConsole> engine;
    bool queuedCallRan = false;
};

void TestEngineLog::PostQueuedCall()
{
    QMetaObject::invokeMethod(this, [this] { queuedCallRan = true; }, Qt::QueuedConnection);
}

void TestEngineLog::init()
{
    engine = std::make_unique<wzSetupConsole>();
    queuedCallRan = false;
}

void TestEngineLog::cleanup()
{
    engine.reset();
    // Runs any call still queued, so it cannot set queuedCallRan in the next test after init has
    // cleared it.
    QCoreApplication::processEvents();
}

void TestEngineLog::consoleOutput_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("step heading") << "Copying Files ..." << LineKind::StepHeading << QByteArray("Copying Files ...\n");
    QTest::newRow("notice") << "WARNING: cannot remove 'bin\\old.dll'" << LineKind::Notice
                            << QByteArray("WARNING: cannot remove 'bin\\old.dll'\n");
    // printf and QString::arg directives must come out literally.
    QTest::newRow("format directives literal") << "100% done %d %s %n %1" << LineKind::Notice
                                               << QByteArray("100% done %d %s %n %1\n");
    // The é is kept as one Latin-1 byte, and each character outside Latin-1 becomes a single '?'.
    QTest::newRow("latin-1 kept, others '?'") << QStringLiteral("caf\u00e9 \u4e2d\u6587 \u20ac") << LineKind::Notice
                                              << QByteArray("caf\xe9 ?? ?\n");
    QTest::newRow("empty line") << "" << LineKind::Notice << QByteArray("\n");
    // An item line is for the window only, so the console prints nothing for it.
    QTest::newRow("item line dropped") << "     Copying (025/300) bin\\a.dll" << LineKind::ItemLine << QByteArray();
}

void TestEngineLog::consoleOutput()
{
    QFETCH(QString, line);
    QFETCH(LineKind, kind);
    QFETCH(QByteArray, expected);

    QSignalSpy spy(engine.get(), &wzSetupConsole::WriteLogSignal);
    const LineFlags flags = FlagsOf(kind);
    const QByteArray output = CapturedStdout([&] { engine->WriteLogLine(line, flags.windowOnly, flags.processEvents); });

    QCOMPARE(output, expected);
    QCOMPARE(spy.count(), 0);
}

void TestEngineLog::consoleProcessesNoEvents()
{
    PostQueuedCall();
    // Even with processEvents requested, the console write must leave the queued call pending.
    // Only the explicit processEvents afterwards runs it.
    CapturedStdout([this] { engine->WriteLogLine(QStringLiteral("Removing Files ..."), false, true); });
    QVERIFY(!queuedCallRan);

    QCoreApplication::processEvents();
    QVERIFY(queuedCallRan);
}

void TestEngineLog::windowSignal_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<LineKind>("kind");

    QTest::newRow("step heading") << "Copying Files ..." << LineKind::StepHeading;
    QTest::newRow("item line") << "     Copying (025/300) bin\\a.dll" << LineKind::ItemLine;
    QTest::newRow("notice") << "100% done %d %s" << LineKind::Notice;
    QTest::newRow("outside latin-1 unchanged") << QStringLiteral("caf\u00e9 \u4e2d\u6587 \u20ac") << LineKind::Notice;
}

void TestEngineLog::windowSignal()
{
    QFETCH(QString, line);
    QFETCH(LineKind, kind);

    engine->logToStdout = false;
    QSignalSpy spy(engine.get(), &wzSetupConsole::WriteLogSignal);
    const LineFlags flags = FlagsOf(kind);
    const QByteArray output = CapturedStdout([&] { engine->WriteLogLine(line, flags.windowOnly, flags.processEvents); });

    QCOMPARE(output, QByteArray());
    QCOMPARE(spy.count(), 1);
    // The signal carries the line unchanged, including characters outside Latin-1.
    QCOMPARE(spy.at(0).at(0).toString(), line);
}

void TestEngineLog::windowProcessesEventsOnRequest_data()
{
    QTest::addColumn<LineKind>("kind");
    QTest::addColumn<bool>("expectProcessed");

    QTest::newRow("step heading") << LineKind::StepHeading << true;
    QTest::newRow("item line") << LineKind::ItemLine << false;
    QTest::newRow("notice") << LineKind::Notice << false;
}

void TestEngineLog::windowProcessesEventsOnRequest()
{
    QFETCH(LineKind, kind);
    QFETCH(bool, expectProcessed);

    engine->logToStdout = false;
    // The window's slot sees the line before WriteLogLine goes on.
    bool slotCalled = false;
    bool ranBeforeSlot = false;
    connect(engine.get(), &wzSetupConsole::WriteLogSignal, this, [&] {
        slotCalled = true;
        // This records whether the queued call had already run when the slot was entered. It must
        // not have, so the signal is delivered before any event processing.
        ranBeforeSlot = queuedCallRan;
    });
    PostQueuedCall();

    const LineFlags flags = FlagsOf(kind);
    engine->WriteLogLine(QStringLiteral("Renaming Executables (25/300)"), flags.windowOnly, flags.processEvents);

    QVERIFY(slotCalled);
    QVERIFY(!ranBeforeSlot);
    // Only a step heading makes WriteLogLine process events after the slot.
    QCOMPARE(queuedCallRan, expectProcessed);
}

QTEST_GUILESS_MAIN(TestEngineLog)
#include "tst_enginelog.moc"
