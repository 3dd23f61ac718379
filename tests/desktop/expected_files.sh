# Sourced by the install and package checks: how they fail, the application id, and every file
# the program's package holds, relative to the prefix, sorted; brindal-list's, which an install
# holds too. BRINDAL_MODULE_DIR is where the build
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

# brindal-list's files, which go in a package of their own.
expected_list_files() {
    printf '%s\n' \
        bin/brindal-list \
        share/man/man1/brindal-list.1.gz \
        share/doc/brindal-list/copyright \
        share/doc/brindal-list/changelog.gz | sort
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
