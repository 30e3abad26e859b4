/*
 * On Linux, arguments and the raw command line come straight from HostRules; begin and end have
 * nothing to prepare.
 */
#include "platform/process_setup.h"

#include "host_rules.h"

QStringList ProcessSetup::forwardedArguments(int argc, char **argv)
{
    return HostRules::forwardedArguments(argc, argv);
}

QString ProcessSetup::rawCommandLine(const QStringList &forwardedArguments)
{
    return HostRules::rawCommandLine(forwardedArguments);
}

void ProcessSetup::begin() {}

void ProcessSetup::end() {}
