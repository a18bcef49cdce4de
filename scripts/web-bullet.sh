#!/usr/bin/env bash
# Bullet for the browser build, from Debian's source package of the same version as the
# system's libbullet-dev (so the browser's physics is the window's, step for step), built with
# emscripten into FOLDER once and reused by every later configure.
#   scripts/web-bullet.sh FOLDER TOOLS     (TOOLS: the folder of the build's emcc wrappers)
# The source package is fetched without touching the system's apt configuration: a private
# sources list (the system's own archives, as deb-src) and private package lists in FOLDER.
set -euo pipefail
folder=$1
tools=$2
version=$(dpkg-query -W -f='${source:Version}' libbullet-dev 2>/dev/null || true)
[ -n "$version" ] || { echo "web-bullet: libbullet-dev is not installed" >&2; exit 1; }
install=$folder/install
stamp=$install/version
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then exit 0; fi
echo "web-bullet: building Bullet $version for the browser in $folder"
rm -rf "$folder"
mkdir -p "$folder/apt/sources.list.d" "$folder/apt/lists/partial" "$folder/download"

# The archives apt already uses, asked for their sources.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$folder/apt/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -e 's/^deb \(.*\)/deb-src \1/p' "$f" > "$folder/apt/sources.list.d/$(basename "$f").list"
done
mkdir -p "$folder/apt/cache/archives/partial"
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$folder/apt/sources.list.d"
     -o "Dir::State::Lists=$folder/apt/lists" -o "Dir::Cache=$folder/apt/cache")
# As root apt would hand the download to its own user, who may not write here.
[ "$(id -u)" -eq 0 ] && apt+=(-o APT::Sandbox::User=root)
"${apt[@]}" update >"$folder/apt/update.log" 2>&1 ||
    { cat "$folder/apt/update.log" >&2; exit 1; }
(cd "$folder/download" && "${apt[@]}" source --download-only "bullet=$version" >/dev/null)
orig=$(ls "$folder"/download/bullet_*.orig.tar.*)
mkdir -p "$folder/src"
tar -xf "$orig" -C "$folder/src" --strip-components=1

# The three libraries the game links, float precision as Debian's libbullet-dev.
cmake -S "$folder/src" -B "$folder/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_C_COMPILER="$tools/emcc" -DCMAKE_CXX_COMPILER="$tools/em++" \
    -DCMAKE_AR="$tools/emar" -DCMAKE_RANLIB="$tools/emranlib" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF \
    -DBUILD_EGL=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF >"$folder/configure.log" 2>&1 ||
    { cat "$folder/configure.log" >&2; exit 1; }
cmake --build "$folder/build" -j "${MAZE_JOBS:-8}" --target LinearMath BulletCollision BulletDynamics \
    >"$folder/build.log" 2>&1 || { tail -50 "$folder/build.log" >&2; exit 1; }

mkdir -p "$install/lib" "$install/include/bullet"
find "$folder/build" -name 'lib*.a' -exec cp {} "$install/lib/" \;
(cd "$folder/src/src" && find . -name '*.h' -exec cp --parents {} "$install/include/bullet/" \;)
rm -rf "$folder/build" "$folder/src" "$folder/apt"
echo "$version" > "$stamp"
