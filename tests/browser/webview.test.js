// The simulator's deck page server on its own: what it serves and what it refuses.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { StreamDeckApp } from '../../tools/streamdeck-sim/lib/StreamDeckApp.js';
import { startWebView } from '../../tools/streamdeck-sim/web/WebView.js';
import { BUNDLE } from './lib/paths.js';

let app;
let web;
before(async () => {
    app = new StreamDeckApp();
    await app.listen();
    app.addKey({ id: 'scene-1', kind: 'scene', name: 'Intro' }); // never appears: no plugin
    web = await startWebView(app, { bundleDir: BUNDLE });
});
after(async () => {
    await web.close();
    await app.shutdown();
});

test('serves the page and the bundle, and nothing outside them', async () => {
    const cases = [
        ['GET', '', 200],
        ['GET', 'deck.js', 200],
        ['GET', 'bundle/manifest.json', 200],
        ['GET', 'bundle/imgs/keys/scene-on@2x.png', 200],
        ['GET', 'bundle/..%2F..%2FMakefile', 404],
        ['GET', 'bundle/%2E%2E/%2E%2E/Makefile', 404],
        ['GET', '..%2F..%2F..%2FMakefile', 404],
        ['GET', 'bundle/missing.png', 404],
        ['POST', 'keys/nobody/press', 404],
        ['POST', 'keys/scene-1/press', 409],
        ['POST', 'dials/nobody/tap', 404],
        ['POST', 'dials/scene-1/push', 409],
        ['DELETE', 'deck.js', 405],
    ];
    for (const [method, path, status] of cases) {
        const response = await fetch(web.url + path, { method });
        assert.equal(response.status, status, `${method} /${path}`);
    }
});
