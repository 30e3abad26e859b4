#pragma once

#include <QString>

// Paths handed to every test by CTest (see vontari_add_test).
namespace TestEnv {
QString sourceDir(); // the project's source root
QString buildDir();  // the CMake build folder
QString binDir();    // build/bin: the host program, data/app.so and tools
// The optional mail corpora (VONTARI_CORPORA_DIR: xss/h5sc.json, html-mail/*.html); empty when not given.
QString corporaDir();
// A folder under build/screenshots where UI tests save what they rendered.
QString screenshotDir();
} // namespace TestEnv
