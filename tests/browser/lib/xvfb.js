// A private X display for the plugin and the Lumetra stand-in, on the first free display number.

import { spawn } from 'node:child_process';

const START_BOUND_MS = 15000;

export async function startXvfb() {
    const child = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', '1280x800x24'], {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
    });
    const exited = new Promise((resolve) => child.once('exit', resolve));
    let errors = '';
    child.stderr.on('data', (chunk) => {
        errors = (errors + chunk).slice(-2000);
    });
    const number = await new Promise((resolve, reject) => {
        let text = '';
        const timer = setTimeout(() => reject(new Error(`Xvfb named no display within ${START_BOUND_MS} ms`)), START_BOUND_MS);
        child.stdio[3].on('data', (chunk) => {
            text += chunk;
            if (text.includes('\n')) {
                clearTimeout(timer);
                resolve(text.trim());
            }
        });
        exited.then((code) => {
            clearTimeout(timer);
            reject(new Error(`Xvfb ended with ${code} before it started: ${errors}`));
        });
    });
    return {
        display: `:${number}`,
        async stop() {
            child.kill('SIGTERM');
            await exited;
        },
    };
}
