// The page's origin for the tests: a static server on 127.0.0.1 for a folder (the web build's
// site, or a fixture), which passes the game server's actions ("<action>.do") on to a real
// game server, so the page and the server share one origin as they do when deployed. Every
// action passed on is recorded with the server's status.

import { createReadStream } from 'node:fs';
import { stat } from 'node:fs/promises';
import { createServer, request } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.css': 'text/css; charset=utf-8',
    '.ttf': 'font/ttf',
    '.otf': 'font/otf',
    '.woff2': 'font/woff2',
};

export class Site {
    constructor(root, { gameServerPort = 0 } = {}) {
        this.root = normalize(root).replace(/[\/]+$/, '');
        this.gameServerPort = gameServerPort;
        this.actions = [];
        this.server = createServer((req, res) => this.handle(req, res));
        this.sockets = new Set();
        this.server.on('connection', (socket) => {
            this.sockets.add(socket);
            socket.on('close', () => this.sockets.delete(socket));
        });
    }

    async start() {
        await new Promise((resolve, reject) => {
            this.server.once('error', reject);
            this.server.listen(0, '127.0.0.1', resolve);
        });
        this.port = this.server.address().port;
        this.url = `http://127.0.0.1:${this.port}/`;
        return this;
    }

    // Gone from the network: the port refuses from now on (the page's "offline").
    async stop() {
        if (!this.server.listening) {
            return;
        }
        const closed = new Promise((resolve) => this.server.close(resolve));
        for (const socket of this.sockets) {
            socket.destroy();
        }
        await closed;
    }

    handle(req, res) {
        const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        if (path.endsWith('.do') && this.gameServerPort) {
            this.pass(req, res, path);
            return;
        }
        this.serveFile(path, res).catch(() => {
            res.writeHead(500).end();
        });
    }

    async serveFile(path, res) {
        const file = normalize(join(this.root, path.endsWith('/') ? path + 'index.html' : path));
        if (file !== this.root && !file.startsWith(this.root + sep)) {
            res.writeHead(403).end();
            return;
        }
        let info;
        try {
            info = await stat(file);
        } catch {
            res.writeHead(404).end();
            return;
        }
        if (!info.isFile()) {
            res.writeHead(404).end();
            return;
        }
        res.writeHead(200, {
            'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
            'Content-Length': info.size,
            'Cache-Control': 'no-cache',
        });
        createReadStream(file).pipe(res);
    }

    pass(req, res, path) {
        const action = path.slice(path.lastIndexOf('/') + 1, -'.do'.length);
        const upstream = request({
            host: '127.0.0.1',
            port: this.gameServerPort,
            method: req.method,
            path: req.url,
            headers: { ...req.headers, host: `127.0.0.1:${this.gameServerPort}` },
        }, (answer) => {
            this.actions.push({ action, status: answer.statusCode });
            res.writeHead(answer.statusCode, answer.headers);
            answer.pipe(res);
        });
        upstream.on('error', (error) => {
            this.actions.push({ action, status: 0, error: error.message });
            res.writeHead(502).end();
        });
        req.pipe(upstream);
    }
}
