# Sourced by the install and package checks: how they fail, the application id, and every file
# an install holds, relative to the prefix, sorted. BRINDAL_MODULE_DIR is where the build
# installs the sound module.
id=org.brindal.Brindal

expected_files() {
    printf '%s\n' \
        bin/brindal \
        "$BRINDAL_MODULE_DIR/brindal_sound.so" \
        "share/applications/$id.desktop" \
        "share/metainfo/$id.metainfo.xml" \
        "share/icons/hicolor/32x32/apps/$id.png" \
        "share/icons/hicolor/64x64/apps/$id.png" \
        "share/icons/hicolor/128x128/apps/$id.png" \
        "share/icons/hicolor/256x256/apps/$id.png" \
        share/man/man1/brindal.1.gz \
        share/doc/brindal/copyright \
        share/doc/brindal/changelog.gz | sort
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
