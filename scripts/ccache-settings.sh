# The compiler cache's settings for the scripts that build (sourced, from the top of a clone).
#
# A fresh clone (CI's, a second working copy) reuses what another clone compiled:
# - paths under the clone are hashed relative to it, and the build folder is not hashed (an object
#   taken from the cache names in its debug information the folder it was first compiled in);
# - QtTest's defines of each test's source and build folders are left out of the keys: they reach
#   only QFINDTESTDATA, which no test uses (the tests' own paths are written relative, see
#   tests/CMakeLists.txt);
# - the builds compile through scripts/ccache-compile.sh, which writes beside the precompiled
#   header a checksum of what it holds, which ccache hashes in its place: GCC does not make the
#   170 MB header the same twice. Files compiled with it are cached only when ccache is told that
#   their macros and time stamps may be taken as they are.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
export CCACHE_IGNOREOPTIONS="${CCACHE_IGNOREOPTIONS:--DQT_TESTCASE_BUILDDIR=* -DQT_TESTCASE_SOURCEDIR=*}"
export CCACHE_PCH_EXTSUM="${CCACHE_PCH_EXTSUM:-true}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"

# compiler_launcher: sets launcher to the cmake option that compiles through ccache, when it is
# installed (looked up at the call, so that a script may install it first).
compiler_launcher() {
  launcher=()
  if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/scripts/ccache-compile.sh")
  fi
}
