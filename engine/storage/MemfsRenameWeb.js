// Linked into every program of the web build (--pre-js). This emscripten's rename over an
// existing file leaves the replaced file in the file system's name lookup: once the new file is
// removed, the old one is found again under its name, and no directory can be made there. Every
// atomic write (a temporary file renamed over the old one) replaces a file, so the stale entry
// is taken out as the rename succeeds.
Module["preRun"] = [].concat(Module["preRun"] || []);
Module["preRun"].unshift(function () {
    if (typeof FS === "undefined" || !FS.rename) {
        return;  // a program without a file system
    }
    var rename = FS.rename;
    FS.rename = function (oldPath, newPath) {
        var replaced = null;
        try {
            var dir = FS.lookupPath(PATH.dirname(newPath), { follow: true }).node;
            replaced = FS.lookupNode(dir, PATH.basename(newPath));
        } catch (e) {
            replaced = null;  // nothing there yet
        }
        rename.apply(this, arguments);
        if (replaced && replaced.parent && replaced.parent.contents &&
            replaced.parent.contents[replaced.name] !== replaced) {
            FS.hashRemoveNode(replaced);
        }
    };
});
