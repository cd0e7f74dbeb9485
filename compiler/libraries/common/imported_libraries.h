// The release of a build's libraries, the same for every family: the
// imported libraries (each once, the library being built among them only
// once) and then the library being built. Safe to run twice.
#pragma once

#include <algorithm>
#include <vector>

template <class Library> void ReleaseImportedLibraryList(std::vector<Library*>& imported, Library*& current) {
    std::vector<Library*> libraries;
    libraries.swap(imported);
    std::sort(libraries.begin(), libraries.end());
    libraries.erase(std::unique(libraries.begin(), libraries.end()), libraries.end());
    for (Library* library : libraries)
        if (library != current) delete library;
    Library* building = current;
    current = nullptr;
    delete building;
}
