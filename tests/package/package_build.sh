#!/usr/bin/env bash
# Builds the Debian package from the build folder as `--target package` does, checks what it
# holds and what it depends on, and runs lintian on it (no error may remain). Leaves the package
# in OUT_DIR for package_install.sh. Skips itself (status 77) without dpkg-deb or dpkg-shlibdeps.
set -u
build=${1:?usage: package_build.sh BUILD_DIR OUT_DIR}
out=${2:?usage: package_build.sh BUILD_DIR OUT_DIR}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed; no Debian package can be built"
        exit 77
    fi
done
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p "$out"
rm -f "$out"/tavlin_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; echo "FAIL: cpack did not build the package" >&2; exit 1; }
deb=$(ls "$out"/tavlin_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no tavlin_*.deb in $(ls "$out")" >&2; exit 1; }
# The version is the project's.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] && [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "package version $(dpkg-deb -f "$deb" Version), project version $version"

# The libraries come from the executable, the font and the translations are named.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6printsupport6 libqt6gui6 libqt6core6 libjpeg62-turbo \
               fonts-liberation qt6-translations-l10n; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# The files of `cmake --install`, under /usr.
dpkg-deb -c "$deb" | sed -E 's/^([^ ]+ +){5}\.//' >"$out/contents"
for file in /usr/bin/tavlin /usr/share/tavlin/normy.bin "/usr/share/tavlin/weight for age 1.tvk" \
            /usr/share/tavlin/Tiraz.jpg /usr/share/tavlin/Kojene_4.JPG "/usr/share/tavlin/Program Tavlin.pdf" \
            /usr/share/applications/cz.tavlin.Tavlin.desktop /usr/share/metainfo/cz.tavlin.Tavlin.metainfo.xml \
            /usr/share/icons/hicolor/256x256/apps/tavlin.png /usr/share/icons/hicolor/scalable/apps/tavlin.svg \
            /usr/share/man/man1/tavlin.1.gz /usr/share/doc/tavlin/copyright /usr/share/doc/tavlin/changelog.gz; do
    grep -qxF "$file" "$out/contents" || fail "the package lacks $file"
done
# Nothing of a portable run in the stage goes along.
grep -E '\.(tvl|~tvl|ini)$' "$out/contents" && fail "the package holds a data or settings file"

# `man tavlin` finds the page where the package puts it.
if command -v man >/dev/null; then
    rm -rf "$out/unpacked"
    dpkg-deb -x "$deb" "$out/unpacked"
    MANPATH="$out/unpacked/usr/share/man" LANG=C.UTF-8 man tavlin 2>&1 | grep -q "tavlin - posuzování růstu dětí" ||
        fail "man tavlin does not find the packaged page"
    rm -rf "$out/unpacked"
fi

if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1
    cat "$out/lintian.log"
    grep -q '^E: ' "$out/lintian.log" && fail "lintian reports errors"
else
    echo "NOTE: lintian is not installed; the package is not linted"
fi

[ "$failures" -eq 0 ] && echo "built $(basename "$deb")"
exit $((failures > 0))
