// The deck page: draws the keys from the simulator's state stream, presses a key when it is
// clicked, and shows the selected key's property inspector beside the grid.
'use strict';

const ALERT_MS = 1500;
const MAX_TITLE_LINES = 3;

// Titles as the Stream Deck draws them: the plugin's own line breaks, at most three lines.
function titleLines(title) {
  return title === '' ? [] : title.split('\n').slice(0, MAX_TITLE_LINES);
}

function stateWord(key) {
  if (key.states < 2) return '';
  return key.state === 1 ? 'on' : 'off';
}

class DeckPage {
  constructor(document) {
    this.document = document;
    this.grid = document.getElementById('grid');
    this.panel = document.getElementById('inspector');
    this.heading = document.getElementById('inspector-heading');
    this.slots = new Map(); // "column,row" → slot element
    this.alertsSeen = new Map(); // key id → alert count already shown
    this.selected = null;
    this.size = '';
  }

  render(deck) {
    this.layOut(deck.device);
    const byPlace = new Map(deck.keys.map((key) => [`${key.column},${key.row}`, key]));
    for (const [place, slot] of this.slots) this.fill(slot, byPlace.get(place));
  }

  layOut({ columns, rows }) {
    const size = `${columns}x${rows}`;
    if (size === this.size) return;
    this.size = size;
    this.slots.clear();
    this.grid.style.gridTemplateColumns = `repeat(${columns}, var(--key))`;
    const slots = [];
    for (let row = 0; row < rows; row += 1) {
      for (let column = 0; column < columns; column += 1) {
        const slot = this.document.createElement('div');
        slot.className = 'slot';
        this.slots.set(`${column},${row}`, slot);
        slots.push(slot);
      }
    }
    this.grid.replaceChildren(...slots);
  }

  // Updates a slot in place, so that focus and a press in progress survive the frequent updates.
  fill(slot, key) {
    if (!key) {
      if (slot.dataset.key !== '') {
        slot.dataset.key = '';
        const empty = this.document.createElement('div');
        empty.className = 'empty';
        slot.replaceChildren(empty);
      }
      return;
    }
    if (slot.dataset.key !== key.id) this.build(slot, key);
    const button = slot.querySelector('.key');
    const image = button.querySelector('img');
    if (key.image === null) image.removeAttribute('src');
    else if (image.getAttribute('src') !== key.image) image.src = key.image;

    const title = button.querySelector('.title');
    title.className = `title ${key.titleAlignment}`;
    const lines = titleLines(key.title);
    if (JSON.stringify(lines) !== title.dataset.lines) {
      title.dataset.lines = JSON.stringify(lines);
      title.replaceChildren(...lines.map((line) => {
        const span = this.document.createElement('span');
        span.textContent = line;
        return span;
      }));
    }
    const word = stateWord(key);
    button.setAttribute('aria-label', `${key.kind} key ${key.id}: ${lines.join(' ') || 'no title'}${word ? `, ${word}` : ''}`);
    button.dataset.state = String(key.state);
    const state = slot.querySelector('.caption .state');
    state.textContent = word;
    state.classList.toggle('on', word === 'on');
    slot.classList.toggle('selected', key.id === this.selected);

    const seen = this.alertsSeen.get(key.id);
    this.alertsSeen.set(key.id, key.alerts);
    if (seen !== undefined && key.alerts > seen) this.flashAlert(button);
  }

  build(slot, key) {
    slot.dataset.key = key.id;
    const button = this.document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    const image = this.document.createElement('img');
    image.alt = '';
    const title = this.document.createElement('div');
    title.className = 'title';
    title.setAttribute('aria-hidden', 'true');
    button.append(image, title);
    button.addEventListener('click', () => this.post(`/keys/${encodeURIComponent(key.id)}/press`));

    const caption = this.document.createElement('div');
    caption.className = 'caption';
    const name = this.document.createElement('span');
    name.className = 'name';
    name.textContent = key.id;
    const state = this.document.createElement('span');
    state.className = 'state';
    caption.append(name, state);
    if (key.hasInspector) {
      const gear = this.document.createElement('button');
      gear.type = 'button';
      gear.className = 'gear';
      gear.textContent = '⚙';
      gear.setAttribute('aria-label', `Settings of key ${key.id}`);
      gear.addEventListener('click', () => this.select(key.id));
      caption.append(gear);
    }
    slot.replaceChildren(button, caption);
    this.alertsSeen.delete(key.id);
  }

  flashAlert(button) {
    button.querySelector('.alert')?.remove();
    const mark = this.document.createElement('div');
    mark.className = 'alert';
    mark.setAttribute('role', 'img');
    mark.setAttribute('aria-label', 'alert');
    mark.textContent = '⚠';
    button.append(mark);
    setTimeout(() => mark.remove(), ALERT_MS);
  }

  // Opens the key's inspector in the simulator and loads the bundle's page for it, handing it the
  // arguments the application gives an inspector.
  async select(id) {
    if (id === this.selected) return;
    const answer = await this.post(`/keys/${encodeURIComponent(id)}/inspector`);
    this.selected = id;
    for (const slot of this.slots.values()) slot.classList.toggle('selected', slot.dataset.key === id);
    const frame = this.document.createElement('iframe');
    frame.title = `Property inspector of key ${id}`;
    frame.addEventListener('load', () => {
      const { port, uuid, registerEvent, info, actionInfo } = answer.launch;
      frame.contentWindow.connectElgatoStreamDeckSocket(port, uuid, registerEvent, info, actionInfo);
    }, { once: true });
    frame.src = answer.page;
    this.heading.textContent = `Key ${id}`;
    this.panel.replaceChildren(this.heading, frame);
  }

  async post(path) {
    const response = await fetch(path, { method: 'POST' });
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    return response.status === 204 ? null : response.json();
  }
}

const page = new DeckPage(document);
new EventSource('/events').addEventListener('message', (event) => page.render(JSON.parse(event.data)));
