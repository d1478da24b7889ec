// What the deck page needs from the plugin bundle's manifest: each action's state images and title
// placement, its dial icon, and the inspector page.

import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';

export class BundleManifest {
    constructor(bundleDir) {
        this.bundleDir = bundleDir;
        this.manifest = JSON.parse(readFileSync(path.join(bundleDir, 'manifest.json'), 'utf8'));
        this.actions = new Map(this.manifest.Actions.map((action) => [action.UUID, action]));
    }

    // The URL (under /bundle/) of the image the key shows in `state`, or null for an unknown action.
    stateImage(action, state) {
        const states = this.actions.get(action)?.States;
        return this.#image(states?.[Math.min(state, states.length - 1)]?.Image);
    }

    // The icon of the action on a dial (the strip's "icon" item until the plugin sets one).
    encoderIcon(action) {
        const entry = this.actions.get(action);
        return this.#image(entry?.Encoder?.Icon ?? entry?.Icon);
    }

    #image(image) {
        if (!image) return null;
        // Images are named without extension; the page is drawn at twice the key's size.
        const file = [`${image}@2x.png`, `${image}.png`, `${image}.svg`, `${image}.gif`]
            .find((candidate) => existsSync(path.join(this.bundleDir, candidate)));
        return file ? `/bundle/${file}` : null;
    }

    titleAlignment(action, state) {
        const states = this.actions.get(action)?.States ?? [];
        return states[Math.min(state, states.length - 1)]?.TitleAlignment ?? 'middle';
    }

    inspectorPage(action) {
        const page = this.actions.get(action)?.PropertyInspectorPath ?? this.manifest.PropertyInspectorPath;
        return page ? `/bundle/${page}` : null;
    }
}
