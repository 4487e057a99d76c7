// Starts the game in the page: the fonts first (the text rasteriser measures with them), the
// data folder from IndexedDB, then the program. Keeps the data folder in IndexedDB after every
// write and when the page is hidden, reports the page's life to the game, makes the browser's
// back the game's back key, and registers the service worker that keeps the game offline.
"use strict";
(function () {
    const status = (window.vantorelle = window.vantorelle || {});
    status.ready = false;
    status.frames = 0;
    status.ended = false;

    const canvas = document.getElementById("canvas");
    const message = document.getElementById("message");
    const show = function (text) {
        message.textContent = text;
        message.hidden = false;
    };

    // The data folder: IndexedDB through emscripten's IDBFS, read before main. Every change is
    // written back at once: the paths changed since the last write go out in one transaction,
    // issued and committed within the same turn of the event loop. IDBFS's own sync first reads
    // what the database holds and writes only in a later turn, which a closing page never has:
    // the quit sequence's save would be lost with the tab.
    const data = "/data";
    const dirty = new Set();
    let whole = false;  // a change the paths do not describe (a folder renamed): sync all
    let syncing = false;
    let again = false;
    let queued = false;
    const synced = function () {
        status.synced = (status.synced || 0) + 1;
    };
    const syncAll = function () {
        if (syncing) {
            again = true;
            return;
        }
        syncing = true;
        whole = false;
        dirty.clear();
        Module.FS.syncfs(false, function (error) {
            syncing = false;
            if (error) {
                console.error("vantorelle: cannot keep the data folder:", error);
            }
            synced();
            if (again) {
                again = false;
                flush();
            }
        });
    };
    const flush = function () {
        if (!Module.FS || !status.dataReady) {
            return;
        }
        const IDBFS = Module.FS.filesystems.IDBFS;
        const db = IDBFS.dbs && IDBFS.dbs[data];
        if (whole || syncing || !db) {
            syncAll();
            return;
        }
        if (!dirty.size) {
            return;
        }
        const paths = Array.from(dirty);
        dirty.clear();
        let transaction;
        try {
            transaction = db.transaction([IDBFS.DB_STORE_NAME], "readwrite");
        } catch (error) {
            // The connection is gone (closed by the browser): a full sync opens it again.
            console.warn("vantorelle: the data folder's database reopens:", error);
            syncAll();
            return;
        }
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        paths.forEach(function (path) {
            // Read now, as it is: put copies the contents before it returns.
            IDBFS.loadLocalEntry(path, function (error, entry) {
                if (error) {
                    store.delete(path);  // removed (or renamed away)
                } else {
                    store.put(entry, path);
                }
            });
        });
        transaction.oncomplete = synced;
        transaction.onabort = function () {
            console.error("vantorelle: cannot keep the data folder:", transaction.error);
            paths.forEach(function (path) { dirty.add(path); });
        };
        if (transaction.commit) {
            transaction.commit();
        }
    };
    status.flush = flush;
    const changed = function (path, folder) {
        if (typeof path !== "string" || !path.startsWith(data + "/")) {
            return;
        }
        if (folder) {
            whole = true;
        } else {
            dirty.add(path);
        }
        if (!queued) {
            queued = true;
            Promise.resolve().then(function () {
                queued = false;
                flush();
            });
        }
    };
    // Every way a file of the data folder changes passes one of these.
    const watchWrites = function (FS) {
        const O_ACCMODE = 3;
        const close = FS.close;
        FS.close = function (stream) {
            const result = close.apply(this, arguments);
            if (stream && (stream.flags & O_ACCMODE) !== 0) {
                changed(stream.path);
            }
            return result;
        };
        const isFolder = function (path) {
            try {
                return FS.isDir(FS.stat(path).mode);
            } catch (error) {
                return false;
            }
        };
        ["rename", "unlink", "rmdir", "mkdir", "truncate"].forEach(function (name) {
            const original = FS[name];
            FS[name] = function (path) {
                const result = original.apply(this, arguments);
                const where = typeof path === "string" ? path : path && path.path;
                if (name === "rename") {
                    // A folder's files move with it under other names.
                    const folder = isFolder(arguments[1]);
                    changed(where, folder);
                    changed(arguments[1], folder);
                } else {
                    changed(where);
                }
                return result;
            };
        });
    };

    const Module = (window.Module = {
        canvas: canvas,
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
        preRun: [
            function () {
                const FS = Module.FS;
                FS.mkdir(data);
                FS.mount(FS.filesystems.IDBFS, {}, data);
                Module.addRunDependency("data folder");
                FS.syncfs(true, function (error) {
                    if (error) {
                        console.error("vantorelle: cannot read the data folder:", error);
                    }
                    watchWrites(FS);
                    status.dataReady = true;
                    Module.removeRunDependency("data folder");
                });
            },
        ],
        onAbort: function (what) {
            show("The game stopped: " + what);
        },
    });

    // The page's life, once the program runs.
    const running = function () {
        return Module.calledRun && !status.ended;
    };
    document.addEventListener("visibilitychange", function () {
        if (running()) {
            Module._vantorelle_page_visible(document.hidden ? 0 : 1);
        }
        flush();
    });
    window.addEventListener("pagehide", function () {
        if (running()) {
            Module._vantorelle_page_closing();
            status.closed = true;
        }
        flush();
    });
    // A page the browser kept and shows again (back and forward) had its run ended: start anew.
    window.addEventListener("pageshow", function (event) {
        if (event.persisted && status.closed) {
            window.location.reload();
        }
    });

    // Back: one entry of our own in the history (kept over reloads); the browser's back takes it
    // and we put it back. Browsers skip entries added before the player touched the page, so it
    // is added on the first touch, click or key.
    const keepBackEntry = function () {
        if (!status.ended && (!history.state || !history.state.vantorelle)) {
            history.pushState({ vantorelle: true }, "");
        }
    };
    ["pointerdown", "keydown"].forEach(function (type) {
        window.addEventListener(type, keepBackEntry, { capture: true });
    });
    window.addEventListener("popstate", function () {
        if (status.ended) {
            return;
        }
        keepBackEntry();
        if (running()) {
            Module._vantorelle_page_back();
        }
    });
    // The game's own exit (back on the map): the run has ended and its files are kept; the
    // page goes back to where the player came from, or says how to start again.
    status.onEnded = function () {
        flush();
        show("Vantorelle closed. Reload the page to play again.");
        history.go(-2);
    };

    // The game's frame is fixed at the start; a window that changes size afterwards (a phone
    // turned, a resized window) shows the same frame scaled to fit, still letterboxed. The
    // input follows the canvas's size on the page.
    // The frame's shape is known once the game has drawn (before, the canvas has the browser's
    // default size).
    let aspect = 0;
    const fit = function () {
        if (!aspect) {
            return;
        }
        const height = Math.min(window.innerHeight, window.innerWidth / aspect);
        canvas.style.setProperty("width", height * aspect + "px", "important");
        canvas.style.setProperty("height", height + "px", "important");
    };
    status.onReady = function () {
        aspect = canvas.width / canvas.height;
        fit();
    };
    window.addEventListener("resize", fit);
    status.fit = fit;

    // Keys reach the game while the canvas has the focus: give it at once and on every touch.
    canvas.addEventListener("pointerdown", function () { canvas.focus(); });
    window.addEventListener("load", function () { canvas.focus(); });
    canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });

    if ("serviceWorker" in navigator && window.isSecureContext) {
        navigator.serviceWorker.register("sw.js").catch(function (error) {
            console.warn("vantorelle: no offline copy:", error);
        });
    }

    const faces = ["300 16px Lato", "400 16px Lato", "700 16px Lato", '16px "Vantorelle CJK"'];
    Promise.all(faces.map(function (face) { return document.fonts.load(face, "a\u4e00"); }))
        .catch(function (error) { console.warn("vantorelle: a font did not load:", error); })
        .then(function () {
            const script = document.createElement("script");
            script.src = "vantorelle.js";
            script.onerror = function () { show("The game could not be loaded."); };
            document.body.appendChild(script);
        });
})();
