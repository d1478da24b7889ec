// Opens the property inspector page alone against a FakeApplication, the way the Stream Deck
// application does: it calls connectElgatoStreamDeckSocket with JSON texts.

import { FakeApplication } from './FakeApplication.js';
import { INSPECTOR_URL } from './paths.js';

export const SCENE = 'com.korvane.lumetra.scene';
export const INSPECTOR_UUID = 'A1B2C3D4E5F60718293A4B5C6D7E8F90';
export const KEY_CONTEXT = 'F00DF00DF00DF00DF00DF00DF00DF00D';

// Resolves once the page has registered, that is once its strings are in.
export async function openInspector(browser, { action = SCENE, settings = {}, language = 'en', url = INSPECTOR_URL } = {}) {
    const app = await FakeApplication.start();
    const page = await browser.newPage();
    await page.goto(url);
    const info = { application: { language, platform: 'windows', version: '6.9.0' }, devicePixelRatio: 1 };
    const actionInfo = {
        action, context: KEY_CONTEXT, device: 'DEVICE1',
        payload: { settings, coordinates: { column: 0, row: 0 } },
    };
    await page.evaluate(
        ([port, uuid, info, actionInfo]) => {
            connectElgatoStreamDeckSocket(port, uuid, 'registerPropertyInspector', info, actionInfo);
        },
        [app.port, INSPECTOR_UUID, JSON.stringify(info), JSON.stringify(actionInfo)],
    );
    await app.message(0);
    return { app, page, async close() { await page.close(); await app.close(); } };
}

export async function dropdown(page) {
    return page.locator('#object').evaluate((select) => ({
        texts: [...select.options].map((option) => option.textContent),
        value: select.value,
        disabled: select.disabled,
    }));
}
