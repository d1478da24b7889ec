// The deck as a web page beside the terminal: an HTTP server on 127.0.0.1 that serves the page, the
// plugin bundle's files (key images, inspector page), the deck's state as a stream of server-sent
// events, and the person's actions: press a key, turn, push or tap a dial, open an inspector. The
// inspector page runs in the browser and connects to the simulator's WebSocket server like any
// other inspector.

import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { REPOSITORY_BUNDLE } from '../lib/PluginManifest.js';
import { BundleManifest } from './BundleManifest.js';
import { deckState } from './deckState.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const PAGE_DIR = path.join(HERE, 'page');

const CONTENT_TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json; charset=utf-8',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
    '.gif': 'image/gif',
};

// A request handler over the simulator's StreamDeckApp; `close` ends the open event streams.
export function createWebHandler(app, { bundleDir = REPOSITORY_BUNDLE } = {}) {
    const manifest = new BundleManifest(bundleDir);
    const streams = new Set();
    let lastSent = '';
    let pending = false;

    // Commands arrive in bursts (every key's state every 250 ms): send one state per burst, and only
    // when it differs from the last.
    const onChange = () => {
        if (pending) return;
        pending = true;
        setImmediate(() => {
            pending = false;
            const text = JSON.stringify(deckState(app, manifest));
            if (text === lastSent) return;
            lastSent = text;
            for (const response of streams) response.write(`data: ${text}\n\n`);
        });
    };
    app.on('change', onChange);

    function openStream(response) {
        response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
        response.write(`data: ${JSON.stringify(deckState(app, manifest))}\n\n`);
        streams.add(response);
        response.on('close', () => streams.delete(response));
    }

    function keyAction(key, verb, response) {
        if (!key.visible) return reply(response, 409, { error: `key "${key.id}" is not on the page` });
        if (verb === 'press' && key.controller !== 'Keypad') return reply(response, 409, { error: `"${key.id}" is a dial` });
        if (verb === 'press') {
            app.keyDown(key);
            app.keyUp(key);
            return reply(response, 204);
        }
        const page = manifest.inspectorPage(key.action);
        if (!page) return reply(response, 404, { error: `key "${key.id}" has no inspector` });
        // The page takes over an inspector that another client of the simulator has open.
        if (key.inspector) app.closeInspector(key);
        return reply(response, 200, { page, launch: app.openInspector(key) });
    }

    // "turn?ticks=N" (negative: left), "push" (down and up), "tap" (with "?hold=1", a long touch).
    function dialAction(dial, verb, query, response) {
        if (dial.controller !== 'Encoder') return reply(response, 409, { error: `"${dial.id}" is a key` });
        if (!dial.visible) return reply(response, 409, { error: `dial "${dial.id}" is not on the page` });
        if (verb === 'turn') {
            const ticks = Number(query.get('ticks'));
            if (!Number.isInteger(ticks) || ticks === 0) return reply(response, 400, { error: 'ticks: a whole number other than 0' });
            app.dialRotate(dial, ticks);
        } else if (verb === 'push') {
            app.dialDown(dial);
            app.dialUp(dial);
        } else {
            app.touchTap(dial, { hold: query.get('hold') === '1' });
        }
        return reply(response, 204);
    }

    async function handle(request, response) {
        const url = new URL(request.url, 'http://127.0.0.1');
        const route = url.pathname;
        try {
            if (request.method === 'GET' && route === '/events') return openStream(response);
            const keyRoute = route.match(/^\/keys\/([^/]+)\/(press|inspector)$/);
            if (request.method === 'POST' && keyRoute) {
                const key = app.keys.get(decodeURIComponent(keyRoute[1]));
                if (!key) return reply(response, 404, { error: 'no such key' });
                return keyAction(key, keyRoute[2], response);
            }
            const dialRoute = route.match(/^\/dials\/([^/]+)\/(turn|push|tap)$/);
            if (request.method === 'POST' && dialRoute) {
                const dial = app.keys.get(decodeURIComponent(dialRoute[1]));
                if (!dial) return reply(response, 404, { error: 'no such dial' });
                return dialAction(dial, dialRoute[2], url.searchParams, response);
            }
            if (request.method !== 'GET') return reply(response, 405, { error: 'method not allowed' });
            if (route === '/') return await serveFile(response, PAGE_DIR, 'index.html');
            if (route.startsWith('/bundle/')) return await serveFile(response, bundleDir, route.slice('/bundle/'.length));
            return await serveFile(response, PAGE_DIR, route.slice(1));
        } catch (error) {
            return reply(response, 500, { error: error.message });
        }
    }

    handle.close = () => {
        app.off('change', onChange);
        for (const response of streams) response.end();
        streams.clear();
    };
    return handle;
}

// Serves the page on its own server; resolves to { url, close }.
export async function startWebView(app, options = {}) {
    const handle = createWebHandler(app, options);
    const server = createServer((request, response) => handle(request, response));
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(options.port ?? 0, '127.0.0.1', resolve);
    });
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        async close() {
            handle.close();
            server.closeAllConnections();
            await new Promise((resolve) => server.close(resolve));
        },
    };
}

function reply(response, status, body) {
    if (body === undefined) {
        response.writeHead(status).end();
        return;
    }
    response.writeHead(status, { 'Content-Type': CONTENT_TYPES['.json'] }).end(JSON.stringify(body));
}

// Only files inside `folder`: a path that climbs out of it is not found.
async function serveFile(response, folder, relative) {
    const file = path.resolve(folder, decodeURIComponent(relative));
    if (!file.startsWith(folder + path.sep)) return reply(response, 404, { error: 'not found' });
    let body;
    try {
        body = await readFile(file);
    } catch {
        return reply(response, 404, { error: 'not found' });
    }
    response.writeHead(200, {
        'Content-Type': CONTENT_TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-store',
    });
    response.end(body);
}
