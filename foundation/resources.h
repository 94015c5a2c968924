#pragma once

// Registers the embedded pictures and the user agreement under their ":/"
// paths. The resource data sits in the static foundation library, whose
// linker would drop it unless something refers to it: main and the tests call
// this first. Calling it again does no harm.
void RegisterResources();
