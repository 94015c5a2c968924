#include "setup/wzsetup.h"

void wzSetup::buttonInstall_clicked()
{
    RunInstall(false);
}

void wzSetup::buttonInstall_2_clicked()
{
    RunInstall(true);
}

void wzSetup::RunInstall(bool reinstall)
{
    Q_UNUSED(reinstall)
}
