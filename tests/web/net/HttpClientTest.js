// node HttpClientTest.js <probe.js> <case>
// The web build's HttpClient (fetch) against a server on 127.0.0.1 started here: answers and
// failures, the read time-out, the queue's order, sendImmediate overtaking it, cancellation,
// bodies and headers. Waits are bounded by a number of turns, never measured.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const probeFile = path.resolve(process.argv[2]);
const which = process.argv[3];

// The server: what it saw, and requests it holds until told.
const seen = [];
const held = new Map();
const closed = new Set();
const server = http.createServer(function (request, response) {
    const url = new URL(request.url, "http://127.0.0.1");
    const name = url.pathname.slice(1);
    let body = "";
    request.on("data", function (chunk) { body += chunk; });
    request.on("end", function () {
        seen.push(name);
        response.on("close", function () { closed.add(name); });
        if (name === "ok" || name.startsWith("ok-")) {
            response.end("hello");
        } else if (name === "missing") {
            response.writeHead(404);
            response.end("no such page");
        } else if (name === "echo") {
            response.end(request.method + " " + (request.headers["x-probe"] || "-") + " " + body);
        } else if (name.startsWith("stall")) {
            // Headers and a first byte, then nothing.
            response.writeHead(200);
            response.write("a");
        } else if (name.startsWith("held")) {
            held.set(name, function () { response.end("released " + name); });
        } else {
            response.writeHead(500);
            response.end();
        }
    });
});

function fail(message) {
    console.error("FAIL: " + message);
    process.exit(1);
}

async function main() {
    await new Promise(function (resolve) { server.listen(0, "127.0.0.1", resolve); });
    const base = "http://127.0.0.1:" + server.address().port + "/";
    const createProbe = require(probeFile);
    // The program's own file, handed over: this emscripten would fetch it otherwise, and node's
    // fetch cannot read files.
    const probe = await createProbe({
        wasmBinary: fs.readFileSync(probeFile.replace(/\.js$/, ".wasm")),
        print: function () {},
        printErr: function (text) { console.error(text); },
    });
    const send = function (name, tag, options) {
        options = options || {};
        probe.ccall("probe_send", null, ["string", "string", "number", "number", "string", "string"],
                    [options.url || base + name, tag, options.immediate ? 1 : 0,
                     options.post ? 1 : 0, options.body || "", options.header || ""]);
    };
    const answers = function () {
        return probe.UTF8ToString(probe._probe_answers()).split("\n").filter(Boolean);
    };
    const answerOf = function (tag) {
        return answers().find(function (line) { return line.startsWith(tag + " "); });
    };
    // Runs frames and lets the event loop turn until `done` holds; at most 4000 turns.
    const until = async function (done, what) {
        for (let turn = 0; turn < 4000; ++turn) {
            probe._probe_frame();
            if (done()) {
                return;
            }
            await new Promise(function (resolve) { setTimeout(resolve, 5); });
        }
        fail("never: " + what + " (answers: " + JSON.stringify(answers()) + ", seen: " +
             JSON.stringify(seen) + ")");
    };
    const expectAnswer = function (tag, expected) {
        const line = answerOf(tag);
        if (line !== expected) {
            fail("answer of " + tag + ": " + JSON.stringify(line) + ", expected " +
                 JSON.stringify(expected));
        }
    };
    probe._probe_start();

    const cases = {
        // A 2xx answer with its body; another status is a failure that keeps its status.
        async answers() {
            send("ok", "a");
            send("missing", "b");
            await until(function () { return answerOf("a") && answerOf("b"); }, "both answered");
            expectAnswer("a", "a 200 1 hello");
            expectAnswer("b", "b 404 0 HTTP status 404");
        },
        // No server: status 0 and a reason.
        async refused() {
            send("", "c", { url: "http://127.0.0.1:1/x" });
            await until(function () { return answerOf("c"); }, "an answer");
            if (!/^c 0 0 .+/.test(answerOf("c"))) {
                fail("refused: " + answerOf("c"));
            }
        },
        // A server that stops sending mid-body is given up after the read time-out, and the
        // connection is closed.
        async readTimeout() {
            probe._probe_timeouts(30, 1);
            send("stall", "d");
            await until(function () { return answerOf("d"); }, "the time-out");
            expectAnswer("d", "d 0 0 no data received in time");
            await until(function () { return closed.has("stall"); }, "the connection closed");
        },
        // The queue runs one request at a time in order; sendImmediate does not wait for it.
        async queueOrder() {
            send("held-1", "first");
            send("ok-2", "second");
            send("ok-3", "now", { immediate: true });
            await until(function () { return answerOf("now"); }, "the immediate answer");
            if (seen.includes("ok-2") || answerOf("second")) {
                fail("the second queued request went out before the first was answered");
            }
            held.get("held-1")();
            await until(function () { return answerOf("second"); }, "the queue moving on");
            const order = answers().map(function (line) { return line.split(" ")[0]; });
            if (order.join(",") !== "now,first,second") {
                fail("order " + order.join(","));
            }
            if (probe._probe_pending() !== 0) {
                fail("pending after all answers: " + probe._probe_pending());
            }
        },
        // Destroying the client cancels what runs and drops what waits; no callback runs later.
        async cancel() {
            send("held-a", "running");
            send("ok-b", "queued");
            send("held-c", "immediate", { immediate: true });
            await until(function () { return held.has("held-a") && held.has("held-c"); },
                        "both requests at the server");
            probe._probe_shutdown();
            await until(function () { return closed.has("held-a") && closed.has("held-c"); },
                        "the connections closed");
            for (let turn = 0; turn < 20; ++turn) {
                probe._probe_frame();
                await new Promise(function (resolve) { setTimeout(resolve, 5); });
            }
            if (answers().length !== 0 || seen.includes("ok-b")) {
                fail("after cancelling: " + JSON.stringify(answers()) + " " + JSON.stringify(seen));
            }
        },
        // The body goes byte for byte, with the request's header lines.
        async bodyAndHeaders() {
            send("echo", "e", { post: true, body: "x=1&y=%20", header: "X-Probe: yes" });
            await until(function () { return answerOf("e"); }, "the echo");
            expectAnswer("e", "e 200 1 POST yes x=1&y=%20");
        },
    };
    if (!cases[which]) {
        fail("no case " + which);
    }
    await cases[which]();
    server.close();
    process.exit(0);
}

main().catch(function (error) { fail(error && error.stack || String(error)); });
