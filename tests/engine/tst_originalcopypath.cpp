/*
 * Table-driven check of OriginalCopyPath, which takes a root-relative Windows path and a folder
 * name and returns where the original copy of that file or folder goes. The rows show the
 * insertion point for each kind of path: after the matching folder under render_apps, after the
 * first folder under sub, as "_" plus the name right after plugins, and otherwise in front of the
 * file name.
 */
#include "engine/wzsetupconsole.h"

#include <QtTest>

class TestOriginalCopyPath : public QObject
{
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
};

void TestOriginalCopyPath::placement_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("expected");

    const QString original = QStringLiteral("wz_original");
    // Under render_apps the folder goes after _config even when the file lies deeper.
    QTest::newRow("render_apps config")
        << "render_apps\\_config\\a.ini" << original << "render_apps\\_config\\wz_original\\a.ini";
    QTest::newRow("render_apps config, deeper file")
        << "render_apps\\_config\\studio\\a.ini" << original << "render_apps\\_config\\wz_original\\studio\\a.ini";
    // render_apps is matched inside another folder too, not only as the first folder.
    QTest::newRow("render_apps inside another folder")
        << "x\\render_apps\\_config\\a.ini" << original << "x\\render_apps\\_config\\wz_original\\a.ini";
    QTest::newRow("setenv per system")
        << "render_apps\\_setenv\\win\\env.bat" << original << "render_apps\\_setenv\\win\\wz_original\\env.bat";
    QTest::newRow("renderer prefs per system")
        << "render_apps\\renderer_prefs\\maya\\win\\p.cfg" << original
        << "render_apps\\renderer_prefs\\maya\\win\\wz_original\\p.cfg";
    QTest::newRow("renderer prefs without system")
        << "render_apps\\renderer_prefs\\maya\\p.cfg" << original
        << "render_apps\\renderer_prefs\\maya\\wz_original\\p.cfg";
    // A renderer_plugins path like this one, and a file right in render_apps, come back unchanged.
    QTest::newRow("renderer plugins with too few backslashes")
        << "render_apps\\renderer_plugins\\win\\p.dll" << original << "render_apps\\renderer_plugins\\win\\p.dll";
    QTest::newRow("render_apps file with too few backslashes")
        << "render_apps\\_config.ini" << original << "render_apps\\_config.ini";
    // Under sub the folder goes right after the first folder below sub, not in front of the file
    // name.
    QTest::newRow("global configuration")
        << "sub\\cfg_global\\globalconfig.ini" << original << "sub\\cfg_global\\wz_original\\globalconfig.ini";
    QTest::newRow("user configuration, deeper file")
        << "sub\\cfg_user\\jobs\\u.ini" << original << "sub\\cfg_user\\wz_original\\jobs\\u.ini";
    QTest::newRow("configuration file directly in sub")
        << "sub\\cfg_x.ini" << original << "sub\\wz_original\\cfg_x.ini";
    // Under plugins the inserted folder takes a leading underscore, whatever name is given.
    QTest::newRow("plugins") << "plugins\\control_job\\x.py" << original
                             << "plugins\\_wz_original\\control_job\\x.py";
    QTest::newRow("plugins, other folder name") << "plugins\\control_job\\x.py" << QStringLiteral("deprecated")
                                                << "plugins\\_deprecated\\control_job\\x.py";
    // Only the exact name plugins gets that rule; plugins64 and Plugins fall back to insertion in
    // front of the file name.
    QTest::newRow("plugins64 is no plugins folder")
        << "plugins64\\image\\a.cfg" << original << "plugins64\\image\\wz_original\\a.cfg";
    QTest::newRow("tests are case-sensitive")
        << "Plugins\\control_job\\x.py" << original << "Plugins\\control_job\\wz_original\\x.py";
    QTest::newRow("anything else") << "sub_artists\\cfg\\a.ini" << original << "sub_artists\\cfg\\wz_original\\a.ini";
    // A file right in the root gets the folder as its first component.
    QTest::newRow("file directly in the root") << "lx_inhouse.sh" << original << "wz_original\\lx_inhouse.sh";
    // A path ending in a backslash gets its last folder replaced by the inserted one.
    QTest::newRow("listed folder") << "lib\\old\\" << original << "lib\\wz_original\\";
    QTest::newRow("one-letter first folder")
        << "a\\cfg\\x_inhouse.ini" << original << "a\\cfg\\wz_original\\x_inhouse.ini";
    QTest::newRow("file in a one-letter folder") << "a\\x_inhouse.ini" << original << "a\\wz_original\\x_inhouse.ini";
}

void TestOriginalCopyPath::placement()
{
    QFETCH(QString, path);
    QFETCH(QString, sub);
    QFETCH(QString, expected);
    QCOMPARE(OriginalCopyPath(path, sub), expected);
}

QTEST_GUILESS_MAIN(TestOriginalCopyPath)
#include "tst_originalcopypath.moc"
