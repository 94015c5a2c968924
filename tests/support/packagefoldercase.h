#pragma once

#include <QString>

// The engine's Init finds its package beside the running program, and the
// window hands it its own program's path. A window test therefore runs each
// case in a child: this test program, linked into a fresh, empty package
// folder, running only that case. The case itself writes the package there.
//
//     void TestWizard::someCase()
//     {
//         if (!InPackageFolder())
//             return RunCaseInPackageFolder();
//         PackageBuilder package(PackageFolder());
//         ...
//     }
//
// The child inherits the environment without WZ_ROOT; the parent fails the
// case, with the child's output, when the child fails or does not end, and
// skips it, with the child's reason, when the child skipped it.

// True in the child, where the case runs.
bool InPackageFolder();

// The child's package folder: the folder its program lies in (resolved).
QString PackageFolder();

// In the parent: runs the current test function and data row in a child.
void RunCaseInPackageFolder();
