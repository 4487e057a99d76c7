// The real game server (vantorelle-server of this build) on a free loopback port, with SQLite in
// a folder of the test's; stopped with SIGTERM as a service manager stops it.

import { spawn } from 'node:child_process';

export class GameServer {
    constructor(executable, dataDir) {
        this.executable = executable;
        this.dataDir = dataDir;
        this.output = '';
    }

    async start(timeout = 30000) {
        this.child = spawn(this.executable, ['--listen', '127.0.0.1:0', '--data-dir', this.dataDir],
            { stdio: ['ignore', 'pipe', 'pipe'] });
        this.exited = new Promise((resolve) => this.child.once('exit', resolve));
        this.port = await new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error(
                `the game server did not say where it listens:\n${this.output}`)), timeout);
            const read = (chunk) => {
                this.output += chunk;
                const found = /listening on https?:\/\/127\.0\.0\.1:(\d+)\//.exec(this.output);
                if (found) {
                    clearTimeout(timer);
                    resolve(Number(found[1]));
                }
            };
            this.child.stdout.on('data', read);
            this.child.stderr.on('data', read);
            this.child.once('exit', (code) => {
                clearTimeout(timer);
                reject(new Error(`the game server ended (${code}):\n${this.output}`));
            });
        });
        return this;
    }

    async stop() {
        if (this.child && this.child.exitCode === null && this.child.signalCode === null) {
            this.child.kill('SIGTERM');
            await this.exited;
        }
    }
}
