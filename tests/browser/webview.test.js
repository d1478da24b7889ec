// The simulator's deck page server on its own: what it serves and what it refuses; and the page
// marking a key's alert and ok, with the simulator's scripted fake plugin.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { StreamDeckApp } from '../../tools/streamdeck-sim/lib/StreamDeckApp.js';
import { FAKE_PLUGIN } from '../../tools/streamdeck-sim/test/helpers.js';
import { startWebView } from '../../tools/streamdeck-sim/web/WebView.js';
import { openBrowser } from './lib/browser.js';
import { BUNDLE, artifact } from './lib/paths.js';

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

test('a key flashes ⚠ for an alert and ✓ for an ok, each when it comes', async () => {
    // The fake plugin alerts on keyDown and shows an ok on keyUp.
    const deck = new StreamDeckApp();
    await deck.listen();
    deck.addKey({ id: 'out', kind: 'output', name: 'Main' });
    deck.launchPlugin(FAKE_PLUGIN);
    await deck.waitForRegistration(10000);
    const view = await startWebView(deck, { bundleDir: BUNDLE });
    const browser = await openBrowser();
    try {
        const page = await browser.newPage({ width: 700, height: 400 });
        await page.goto(view.url);
        const button = page.getByRole('button', { name: /^output key out:/ });
        const mark = (kind) => button.getByRole('img', { name: kind, exact: true });
        await button.waitFor();

        deck.keyDown(deck.key('out'));
        await mark('alert').waitFor({ timeout: 10000 });
        deck.keyUp(deck.key('out'));
        await mark('ok').waitFor({ timeout: 10000 });
        assert.equal(await mark('ok').textContent(), '✓');
        assert.equal(await mark('alert').count(), 0, 'the ok replaces the alert');
        await page.screenshot({ path: artifact('deck-ok.png') });
        await mark('ok').waitFor({ state: 'detached', timeout: 10000 });
        assert.deepEqual(deck.problems, []);
    } finally {
        await browser.close();
        await view.close();
        await deck.shutdown();
    }
});
