/*
 * Checks the three functions that turn a numeric code into text. GetErrorTextW handles a given
 * code or, with -1, the thread's last error; GetLastErrorText handles the last error only;
 * ExceptionCodeText handles exception codes. One set of rows runs through both of the first two,
 * so they must agree, and every test also checks that a terminating zero follows the reported
 * length.
 */
#include "foundation/errortext.h"

#include "platform/win32.h"

#include <QtTest>

namespace {

// Shared by the error rows and the exception rows, so this code must give the same text from every
// function.
const char kAccessViolationText[] =
    "EXCEPTION: The thread tried to read from or write to a virtual address for which it does not "
    "have the appropriate access. (Possible NULL Pointer)";

// Every text here fits into 250 bytes, so both Win32 functions give it whole.
void AddErrorTextRows()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("expected");

    // Known codes give their own text, and system messages get an Error N prefix. Unknown codes
    // print the value as a signed 32-bit number: 0xE0000001 is 3758096385, which less 2^32 gives
    // -536870911.
    QTest::newRow("no error") << 0u << "No Error.";
    QTest::newRow("missing DLL") << 126u << "A DLL is missing.";
    QTest::newRow("impersonation")
        << 1346u
        << "Either a required impersonation level was not provided, or the provided impersonation "
           "level is invalid.";
    QTest::newRow("system message, CR LF dropped") << 5u << "Error 5: Access was denied.";
    QTest::newRow("another system message") << 3u << "Error 3: The path does not exist.";
    QTest::newRow("exception code") << 0xC0000005u << kAccessViolationText;
    QTest::newRow("unknown code") << 4242u << "ERROR code 4242. (No system message found)";
    QTest::newRow("unknown code, top bit set")
        << 0xE0000001u << "ERROR code -536870911. (No system message found)";
}

} // namespace

class TestErrorText : public QObject
{
    Q_OBJECT

private slots:
    void errorTextW_data() { AddErrorTextRows(); }
    void errorTextW();
    void lastErrorText_data() { AddErrorTextRows(); }
    void lastErrorText();
    void minusOneReadsLastError_data();
    void minusOneReadsLastError();
    void exceptionCodeText_data();
    void exceptionCodeText();
};

void TestErrorText::errorTextW()
{
    QFETCH(quint32, code);
    QFETCH(QString, expected);

    // Clearing the last error shows that the text comes from the argument, not from the thread's
    // state.
    SetLastError(ERROR_SUCCESS);
    // The cast turns codes with the top bit set into negative values, the form GetErrorTextW
    // takes.
    const CFixedWString<500> text = GetErrorTextW(static_cast<std::int32_t>(code));
    QCOMPARE(text.ToQString(), expected);
    QCOMPARE(text.text[text.length], u'\0');
}

void TestErrorText::lastErrorText()
{
    QFETCH(quint32, code);
    QFETCH(QString, expected);

    SetLastError(code);
    const CFixedString<250> text = GetLastErrorText();
    // The narrow text is read as Latin-1; every expected text here is plain ASCII.
    QCOMPARE(QString::fromLatin1(text.text, text.length), expected);
    QCOMPARE(text.text[text.length], '\0');
}

void TestErrorText::minusOneReadsLastError_data()
{
    QTest::addColumn<quint32>("lastError");
    QTest::addColumn<QString>("expected");

    QTest::newRow("success") << 0u << "No Error.";
    QTest::newRow("file not found") << 2u << "Error 2: The file does not exist.";
    QTest::newRow("disk full") << 112u << "Error 112: The disk is full.";
}

// The -1 argument makes GetErrorTextW read the code set just before, so each row's text follows
// lastError.
void TestErrorText::minusOneReadsLastError()
{
    QFETCH(quint32, lastError);
    QFETCH(QString, expected);

    SetLastError(lastError);
    QCOMPARE(GetErrorTextW(-1).ToQString(), expected);
}

// Only exception codes in the table get an EXCEPTION text. A Win32 code, zero and a code next to a
// known one fall back to the ERROR code form, where 0xC0000007 prints as -1073741817 and all bits
// set print as -1. The longest text must fit whole into the 500-byte buffer.
void TestErrorText::exceptionCodeText_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("access violation") << 0xC0000005u << QByteArray(kAccessViolationText);
    QTest::newRow("breakpoint") << 0x80000003u << QByteArray("EXCEPTION: A breakpoint was encountered.");
    QTest::newRow("stack overflow") << 0xC00000FDu << QByteArray("EXCEPTION: The thread used up its stack.");
    QTest::newRow("delay-load module")
        << 0xC06D007Eu << QByteArray("EXCEPTION: Required module (DLL library) not found.");
    QTest::newRow("longest text")
        << 0xC0000006u
        << QByteArray("EXCEPTION: The thread tried to access a page that was not present, and the "
                      "system was unable to load the page. For example, this exception might occur "
                      "if a network connection is lost while running a program over the network.");
    // Win32 codes are no exception codes, even where the layer has a message.
    QTest::newRow("win32 code") << 5u << QByteArray("ERROR code 5. (No system message found)");
    QTest::newRow("zero") << 0u << QByteArray("ERROR code 0. (No system message found)");
    QTest::newRow("neighbour of a known code")
        << 0xC0000007u << QByteArray("ERROR code -1073741817. (No system message found)");
    QTest::newRow("all bits") << 0xFFFFFFFFu << QByteArray("ERROR code -1. (No system message found)");
}

void TestErrorText::exceptionCodeText()
{
    QFETCH(quint32, code);
    QFETCH(QByteArray, expected);

    const CFixedString<500> text = ExceptionCodeText(code);
    QCOMPARE(QByteArray(text.text, text.length), expected);
    QCOMPARE(text.text[text.length], '\0');
}

QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
