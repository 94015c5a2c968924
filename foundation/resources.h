#pragma once

#include <QByteArray>
#include <QString>

// Registers the embedded pictures and the user agreement under their ":/"
// paths. The resource data sits in the static foundation library, whose
// linker would drop it unless something refers to it: main and the tests call
// this first. Calling it again does no harm.
void RegisterResources();

// The content of an embedded resource (a ":/" path); empty when there is none.
QByteArray ResourceContent(const QString &resourcePath);
