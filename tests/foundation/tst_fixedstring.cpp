/*
 * Checks the fixed-capacity strings CFixedString (bytes) and CFixedWString (UTF-16 units), which
 * keep their text in an array one unit larger than the capacity, beside a length field. Every
 * constructor, assignment and edit cuts at capacity and writes the terminator at the new length. A
 * constructed value has every unit past the text set to zero, as TailIsZero checks. The no-case
 * operations fold only ASCII letters, and each is tested on edge inputs such as negative or
 * far-off positions, empty or null arguments and texts longer than the buffer.
 */
#include "foundation/fixedstring.h"

#include "support/widetext.h"

#include <QtTest>

#include <climits>

namespace {

// Every unit from the terminator to the end of the buffer is 0.
template <typename Fixed>
bool TailIsZero(const Fixed &value)
{
    // The unit count comes from the array type, so for a capacity N it includes the terminator
    // slot at index N, and the scan starts at the terminator itself.
    const int size = int(sizeof value.text / sizeof value.text[0]);
    for (int i = value.length; i < size; ++i) {
        if (value.text[i] != 0)
            return false;
    }
    return true;
}

QString Units(const QString &pattern, int count)
{
    // Repeats pattern and cuts to exactly count units, so Units("abcdefghij", 25) gives two full
    // runs followed by "abcde".
    QString result;
    while (result.size() < count)
        result += pattern;
    return result.left(count);
}

} // namespace

class TestFixedString : public QObject
{
    Q_OBJECT

private slots:
    void constructionCutsAtCapacity_data();
    void constructionCutsAtCapacity();
    void nullGivesZeroFilledEmptyText();
    void setLength_data();
    void setLength();
    void updateLengthReadsTerminator();
    void toUpperChangesOnlyAsciiLetters();
    void indexOfNoCase_data();
    void indexOfNoCase();
    void compareNoCase_data();
    void compareNoCase();
    void findNoCase_data();
    void findNoCase();
    void equalityIsCaseSensitive();

    void wideConstructionFromQString();
    void wideFromBytes();
    void wideNullAssignmentKeepsText();
    void wideAppendCutsAtCapacity();
    void wideInsert_data();
    void wideInsert();
    void wideInsertLongPrefixDropsEnd();
    void wideRemove_data();
    void wideRemove();
    void wideStartsWithNoCase_data();
    void wideStartsWithNoCase();
    void wideCaseInsensitiveTests();
    void wideBackslashes();
};

void TestFixedString::constructionCutsAtCapacity_data()
{
    QTest::addColumn<int>("sourceLength");
    QTest::addColumn<int>("expectedLength");

    QTest::newRow("short") << 10 << 10;
    QTest::newRow("capacity - 1") << 499 << 499;
    QTest::newRow("capacity") << 500 << 500;
    // Anything past 500 bytes is dropped, so both 501 and 600 give a length of 500.
    QTest::newRow("capacity + 1") << 501 << 500;
    QTest::newRow("600 bytes") << 600 << 500;
}

void TestFixedString::constructionCutsAtCapacity()
{
    QFETCH(int, sourceLength);
    QFETCH(int, expectedLength);

    const QByteArray source = Units(QStringLiteral("abcdefghij"), sourceLength).toLatin1();
    const CFixedString<500> value(source.constData());

    QCOMPARE(int(value.length), expectedLength);
    QCOMPARE(QByteArray(value.text), source.left(expectedLength));
    QVERIFY(TailIsZero(value));
}

void TestFixedString::nullGivesZeroFilledEmptyText()
{
    const CFixedString<250> narrow(nullptr);
    QVERIFY(narrow.IsEmpty());
    QVERIFY(TailIsZero(narrow));

    // A null byte pointer gives an empty text with the reserved field at zero.
    const CFixedWString<500> wide(static_cast<const char *>(nullptr));
    QVERIFY(wide.IsEmpty());
    QCOMPARE(wide.reserved, std::uint16_t(0));
    QVERIFY(TailIsZero(wide));
}

void TestFixedString::setLength_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("expected");

    // A negative length becomes 0, and 9999 becomes the capacity of 250.
    QTest::newRow("negative") << -1 << QByteArray();
    QTest::newRow("zero") << 0 << QByteArray();
    QTest::newRow("shorten") << 3 << QByteArray("abc");
    QTest::newRow("beyond capacity") << 9999 << QByteArray(250, 'x').replace(0, 6, "abcdef");
}

void TestFixedString::setLength()
{
    QFETCH(int, count);
    QFETCH(QByteArray, expected);

    CFixedString<250> value("abcdef");
    // Bytes 6 to 249 become 'x', overwriting the terminator, so only SetLength's own write puts
    // one back.
    std::memset(value.text + 6, 'x', 244);
    value.SetLength(static_cast<std::int16_t>(count));

    QCOMPARE(int(value.length), expected.size());
    QCOMPARE(value.text[value.length], '\0');
    QCOMPARE(QByteArray(value.text, value.length), expected);
}

void TestFixedString::updateLengthReadsTerminator()
{
    CFixedString<250> value;
    // The copy takes 8 bytes, terminator included, so UpdateLength finds length 7.
    std::memcpy(value.text, "written", 8);
    value.UpdateLength();
    QCOMPARE(int(value.length), 7);

    // 251 bytes fill the whole array, slot 250 included, so there is no terminator. UpdateLength
    // stops at the capacity and writes one at index 250.
    std::memset(value.text, 'y', 251);
    value.UpdateLength();
    QCOMPARE(int(value.length), 250);
    QCOMPARE(value.text[250], '\0');
}

void TestFixedString::toUpperChangesOnlyAsciiLetters()
{
    // '{' and '`' lie next to the letters, and the bytes above 0x7F are not ASCII letters, so none
    // of them change.
    CFixedString<250> value("az AZ 09 {`} \xe9\xff");
    value.ToUpper();
    QCOMPARE(QByteArray(value.text), QByteArray("AZ AZ 09 {`} \xe9\xff"));

    CFixedWString<500> wide(QStringLiteral("az AZ {`} \u00e9\u0101"));
    wide.ToUpper();
    QCOMPARE(wide.ToQString(), QStringLiteral("AZ AZ {`} \u00e9\u0101"));
}

void TestFixedString::indexOfNoCase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("character");
    QTest::addColumn<int>("expected");

    QTest::newRow("same case") << QByteArray("C:\\dir") << ':' << 1;
    QTest::newRow("lower finds upper") << QByteArray("abCd") << 'c' << 2;
    QTest::newRow("upper finds lower") << QByteArray("abcd") << 'D' << 3;
    QTest::newRow("first of several") << QByteArray("xAxa") << 'a' << 1;
    QTest::newRow("missing") << QByteArray("abcd") << 'e' << -1;
    QTest::newRow("empty") << QByteArray() << 'a' << -1;
    // É and é differ only outside ASCII, so they are not folded and the search fails.
    QTest::newRow("latin-1 not folded") << QByteArray("\xc9") << '\xe9' << -1;
}

void TestFixedString::indexOfNoCase()
{
    QFETCH(QByteArray, text);
    QFETCH(char, character);
    QFETCH(int, expected);

    QCOMPARE(CFixedString<250>(text.constData()).IndexOfNoCase(character), expected);
    // The wide copy is built from the same bytes as Latin-1, and the character goes through
    // unsigned char, so 0xE9 is searched as unit 233 rather than as a negative value.
    QCOMPARE(CFixedWString<500>(QString::fromLatin1(text)).IndexOfNoCase(static_cast<unsigned char>(character)),
             expected);
}

void TestFixedString::compareNoCase_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<int>("expectedSign");

    QTest::newRow("equal") << QByteArray("QTableWidget") << QByteArray("QTableWidget") << 0;
    QTest::newRow("equal but case") << QByteArray("qtablewidget") << QByteArray("QTABLEWIDGET") << 0;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
    QTest::newRow("shorter is smaller") << QByteArray("abc") << QByteArray("ABCD") << -1;
    QTest::newRow("longer is bigger") << QByteArray("abcd") << QByteArray("ABC") << 1;
    QTest::newRow("empty is smaller") << QByteArray() << QByteArray("a") << -1;
    QTest::newRow("first difference decides") << QByteArray("abz") << QByteArray("ABCD") << 1;
    // Bytes compare as unsigned, so 0xE9 is greater than 'z'.
    QTest::newRow("bytes unsigned") << QByteArray("\xe9") << QByteArray("z") << 1;
    // '_' lies between the upper and the lower letters: folding must be to upper case.
    QTest::newRow("folds to upper") << QByteArray("a") << QByteArray("_") << -1;
}

void TestFixedString::compareNoCase()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(int, expectedSign);

    const int result = CFixedString<250>(left.constData()).CompareNoCase(CFixedString<250>(right.constData()));
    // Only the sign of the result is fixed, so it is reduced to -1, 0 or 1 before the comparison.
    QCOMPARE((result > 0) - (result < 0), expectedSign);
}

void TestFixedString::findNoCase_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");

    QTest::newRow("at start") << QByteArray("file.UPD0430") << QByteArray("file") << 0 << 0;
    QTest::newRow("in the middle, other case") << QByteArray("file.UPD0430") << QByteArray(".upd") << 0 << 4;
    QTest::newRow("at the end") << QByteArray("readme.TXT") << QByteArray(".txt") << 0 << 6;
    QTest::newRow("first of two") << QByteArray("a.upd.upd") << QByteArray(".UPD") << 0 << 1;
    QTest::newRow("second after start") << QByteArray("a.upd.upd") << QByteArray(".UPD") << 2 << 5;
    QTest::newRow("start at match") << QByteArray("a.upd.upd") << QByteArray(".UPD") << 5 << 5;
    // A negative start is searched as if it were 0.
    QTest::newRow("negative start") << QByteArray("xyz") << QByteArray("Y") << -5 << 1;
    QTest::newRow("missing") << QByteArray("file.txt") << QByteArray(".upd") << 0 << -1;
    // a + d and b + c have the same byte sum (197). These two rows show that a window matching
    // only in sum is not reported, and the real match at 3 still is.
    QTest::newRow("same sum, other bytes") << QByteArray("xadbcx") << QByteArray("bc") << 0 << 3;
    QTest::newRow("equal sum only") << QByteArray("xad") << QByteArray("bc") << 0 << -1;
    QTest::newRow("empty needle") << QByteArray("abc") << QByteArray() << 0 << -1;
    QTest::newRow("needle longer") << QByteArray("ab") << QByteArray("abc") << 0 << -1;
    QTest::newRow("start beyond end") << QByteArray("abc") << QByteArray("c") << 4 << -1;
    // INT_MAX as a start must give -1 without overflowing on the way.
    QTest::newRow("start far beyond end") << QByteArray("abc") << QByteArray("c") << INT_MAX << -1;
    QTest::newRow("start leaves too little") << QByteArray("abcd") << QByteArray("cd") << 3 << -1;
    QTest::newRow("same length, equal") << QByteArray("Bin\\") << QByteArray("BIN\\") << 0 << 0;
    QTest::newRow("same length, different") << QByteArray("bin\\") << QByteArray("bim\\") << 0 << -1;
    QTest::newRow("same length, start 1") << QByteArray("abc") << QByteArray("abc") << 1 << -1;
}

void TestFixedString::findNoCase()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(int, start);
    QFETCH(int, expected);

    const CFixedString<250> haystack(text.constData());
    QCOMPARE(haystack.FindNoCase(CFixedString<250>(needle.constData()), start), expected);
    // The search leaves the haystack's text unchanged.
    QCOMPARE(QByteArray(haystack.text), text);
}

void TestFixedString::equalityIsCaseSensitive()
{
    const CFixedString<25> name("QTableWidget");
    QVERIFY(name == CFixedString<25>("QTableWidget"));
    QVERIFY(!(name == CFixedString<25>("QTABLEWIDGET")));
    QVERIFY(!(name == CFixedString<25>("QTableWidgetX")));
    QVERIFY(!(name == CFixedString<25>("QTable")));
}

void TestFixedString::wideConstructionFromQString()
{
    // Each pattern unit is outside ASCII, and the source is 260 units long, so the value is cut to
    // 250 units with the terminator at index 250.
    const QString source = Units(QStringLiteral("\u00e4\u4e2dz"), 260);
    const CFixedWString<250> value(source);
    QCOMPARE(int(value.length), 250);
    QCOMPARE(value.ToQString(), source.left(250));
    QCOMPARE(value.reserved, std::uint16_t(0));
    QCOMPARE(value.text[250], u'\0');

    CFixedWString<250> assigned(QStringLiteral("old text that is long"));
    // The shorter assignment puts the terminator right after "new", so none of the old text shows
    // through.
    assigned = QStringLiteral("new");
    QCOMPARE(assigned.ToQString(), QStringLiteral("new"));
    QCOMPARE(assigned.text[3], u'\0');
    assigned = source;
    QCOMPARE(assigned.ToQString(), source.left(250));
}

void TestFixedString::wideFromBytes()
{
    const CFixedWString<500> constructed("\\\\?\\");
    QCOMPARE(constructed.ToQString(), QStringLiteral("\\\\?\\"));
    QVERIFY(TailIsZero(constructed));

    CFixedWString<500> assigned;
    // Each byte widens to one unit of the same value, so byte 0xE9 becomes U+00E9 and the length
    // stays 4.
    assigned = "caf\xe9";
    QCOMPARE(int(assigned.length), 4);
    QCOMPARE(assigned.text[3], u'\u00e9');

    const QByteArray tooLong(600, 'p');
    assigned = tooLong.constData();
    QCOMPARE(int(assigned.length), 500);
    QCOMPARE(assigned.text[500], u'\0');
}

void TestFixedString::wideNullAssignmentKeepsText()
{
    CFixedWString<500> value("kept");
    // Unlike construction from null, assigning a null pointer leaves the current text as it was.
    value = static_cast<const char *>(nullptr);
    QCOMPARE(value.ToQString(), QStringLiteral("kept"));
}

void TestFixedString::wideAppendCutsAtCapacity()
{
    CFixedWString<10> value(QStringLiteral("abcdefgh"));
    const QString more = QStringLiteral("123");

    // A zero count and a null source both append nothing.
    value.Append(Wide(more), 0);
    value.Append(nullptr, 3);
    QCOMPARE(value.ToQString(), QStringLiteral("abcdefgh"));

    // Only two of the three units fit the capacity of 10, so the '3' is dropped. A further append
    // to the full value keeps the length at 10.
    value.Append(Wide(more), more.size());
    QCOMPARE(value.ToQString(), QStringLiteral("abcdefgh12"));
    QCOMPARE(value.text[10], u'\0');

    value.Append(Wide(more), more.size());
    QCOMPARE(int(value.length), 10);
}

void TestFixedString::wideInsert_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("expected");

    QTest::newRow("front") << "srv\\share" << 0 << "\\\\" << "\\\\srv\\share";
    QTest::newRow("middle") << "abef" << 2 << "cd" << "abcdef";
    QTest::newRow("end") << "ab" << 2 << "cd" << "abcd";
    QTest::newRow("beyond end appends") << "ab" << 7 << "cd" << "abcd";
    // A negative position inserts at the front, and a position past the end appends.
    QTest::newRow("negative as front") << "ab" << -3 << "cd" << "cdab";
    QTest::newRow("into empty") << "" << 0 << "cd" << "cd";
    QTest::newRow("empty insert") << "ab" << 1 << "" << "ab";
    // The 8-unit prefix plus the 12-unit text make 20 units, which are cut to 12: the prefix is
    // kept and only "serv" of the text remains.
    QTest::newRow("cut keeps front") << "server\\share" << 0 << "\\\\?\\UNC\\" << "\\\\?\\UNC\\serv";
    // Inserting "123" at 10 into 11 units gives "abcdefghij123k", and the cut to 12 drops the '3'
    // and the 'k'.
    QTest::newRow("cut loses insert end") << "abcdefghijk" << 10 << "123" << "abcdefghij12";
}

// A capacity of 12 puts the cut within reach of short texts.
void TestFixedString::wideInsert()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, insert);
    QFETCH(QString, expected);

    CFixedWString<12> value(text);
    value.Insert(position, CFixedWString<500>(insert));
    QCOMPARE(value.ToQString(), expected);
    QCOMPARE(value.text[value.length], u'\0');
}

void TestFixedString::wideInsertLongPrefixDropsEnd()
{
    // 62 runs of the 8-unit pattern make 496 units, plus "xyz" makes 499.
    const QString path = Units(QStringLiteral("C:\\long\\"), 496) + QStringLiteral("xyz");
    CFixedWString<500> value(path);
    QCOMPARE(int(value.length), 499);

    // The 4-unit prefix brings the text to 503 units, which are cut to 500, so "xyz" and nothing
    // else is lost.
    value.Insert(0, CFixedWString<500>("\\\\?\\"));
    QCOMPARE(int(value.length), 500);
    QCOMPARE(value.ToQString(), QStringLiteral("\\\\?\\") + path.left(496));
    QCOMPARE(value.text[500], u'\0');
}

void TestFixedString::wideRemove_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // The base text is 11 units: the 4-unit long-path prefix, then a backslash and "server".
    QTest::newRow("front") << 0 << 4 << "\\server";
    QTest::newRow("middle") << 2 << 2 << "\\\\\\server";
    QTest::newRow("to end") << 4 << 7 << "\\\\?\\";
    QTest::newRow("nothing") << 3 << 0 << "\\\\?\\\\server";
    QTest::newRow("everything") << 0 << 11 << "";
    QTest::newRow("count beyond end") << 9 << 50 << "\\\\?\\\\serv";
    QTest::newRow("position beyond end") << 40 << 2 << "\\\\?\\\\server";
    // A negative position is treated as 0 while the count is kept, so this row matches "front". A
    // negative count removes nothing.
    QTest::newRow("negative position") << -2 << 4 << "\\server";
    QTest::newRow("negative count") << 2 << -3 << "\\\\?\\\\server";
}

void TestFixedString::wideRemove()
{
    QFETCH(int, position);
    QFETCH(int, count);
    QFETCH(QString, expected);

    CFixedWString<500> value(QStringLiteral("\\\\?\\\\server"));
    value.Remove(position, count);
    QCOMPARE(value.ToQString(), expected);
    QCOMPARE(value.text[value.length], u'\0');
}

void TestFixedString::wideStartsWithNoCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<bool>("expected");

    QTest::newRow("long prefix") << "\\\\?\\C:\\dir" << QByteArray("\\\\?\\") << true;
    QTest::newRow("text of three") << "\\\\?" << QByteArray("\\\\?\\") << false;
    QTest::newRow("empty text") << "" << QByteArray("\\\\?\\") << false;
    QTest::newRow("whole text") << "\\\\?\\" << QByteArray("\\\\?\\") << true;
    QTest::newRow("other case") << "\\\\?\\unc\\server" << QByteArray("\\\\?\\UNC\\") << true;
    QTest::newRow("different") << "\\\\server\\share" << QByteArray("\\\\?\\") << false;
    // An empty needle gives false, as does the null needle checked below.
    QTest::newRow("empty needle") << "abc" << QByteArray("") << false;
    QTest::newRow("latin-1 not folded") << "\u00e9t\u00e9" << QByteArray("\xc9T") << false;
}

void TestFixedString::wideStartsWithNoCase()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, needle);
    QFETCH(bool, expected);

    const CFixedWString<500> value(text);
    QCOMPARE(value.StartsWithNoCase(needle.constData()), expected);
    QVERIFY(!value.StartsWithNoCase(nullptr));
    QCOMPARE(value.ToQString(), text);
}

void TestFixedString::wideCaseInsensitiveTests()
{
    const CFixedWString<500> path(QStringLiteral("C:\\Farm\\bin"));
    QVERIFY(path.EqualsNoCase(CFixedWString<500>(QStringLiteral("c:\\FARM\\BIN"))));
    // The lengths must match, so a trailing backslash is enough to make the texts unequal.
    QVERIFY(!path.EqualsNoCase(CFixedWString<500>(QStringLiteral("c:\\farm\\bin\\"))));
    QVERIFY(!path.EqualsNoCase(CFixedWString<500>(QStringLiteral("c:\\farm\\bim"))));
    QVERIFY(!CFixedWString<500>(QStringLiteral("\u00e9")).EqualsNoCase(CFixedWString<500>(QStringLiteral("\u00c9"))));

    QVERIFY(path.StartsWithChar(u'C'));
    // StartsWithChar compares exactly, without folding case. An empty text starts with no
    // character, not even '\0', although its first unit is 0.
    QVERIFY(!path.StartsWithChar(u'c'));
    QVERIFY(!CFixedWString<500>().StartsWithChar(u'\0'));
}

void TestFixedString::wideBackslashes()
{
    CFixedWString<500> value(QStringLiteral("//server/share\\dir/file"));
    // Every forward slash becomes a backslash, and the existing backslashes stay as they are.
    value.ToBackslashes();
    QCOMPARE(value.ToQString(), QStringLiteral("\\\\server\\share\\dir\\file"));
}

QTEST_GUILESS_MAIN(TestFixedString)
#include "tst_fixedstring.moc"
