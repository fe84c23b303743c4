// The media library as an editor uses it, on a demo instance: two pictures
// chosen at once and one dropped on the page are stored with their smaller
// copies and shown as thumbnails; an alt text is set; an article that loads
// one makes the library list it as used, and refuses its delete, while an
// unused one goes.
//   node media.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
import { axeViolations, formatViolations } from './axe.mjs';
import { check, logInAsAdmin, runSteps } from './harness.mjs';
import { png } from './pictures.mjs';

const kRun = Date.now().toString(36);
const kTitle = `Harbour pictures ${kRun}`;
const kNews = 1;
const kLibrary = '/admin/news/Media.asp';

async function logIn(t) {
  await logInAsAdmin(t);
}

async function items(page) {
  return page.locator('#media-grid .media-item').count();
}

async function pickerItems(page) {
  return page.evaluate((library) => fetch(`${library}?format=json`, { credentials: 'same-origin' }).then((r) => r.json()), kLibrary);
}

// The menu leads to the library; two files chosen in its labelled field go
// in with one click, each with its thumbnail (the 320 px copy of a wide one).
async function uploadTwo(t) {
  const { page } = t;
  await Promise.all([page.waitForURL(/Media\.asp/), page.locator('#nav-media').click()]);
  t.state.before = await items(page);
  await page.getByLabel('Pictures to upload').setInputFiles([
    { name: 'quay.png', mimeType: 'image/png', buffer: png(700, 400, [20, 90, 160]) },
    { name: 'crane.png', mimeType: 'image/png', buffer: png(240, 180, [200, 120, 20]) },
  ]);
  await Promise.all([page.waitForURL(/Media\.asp/, { waitUntil: 'load' }), page.locator('#media-upload-button').click()]);
  await page.waitForFunction((n) => document.querySelectorAll('#media-grid .media-item').length === n, t.state.before + 2);
  const newest = page.locator('#media-grid .media-item').nth(1);
  const thumb = newest.locator('img.media-thumb');
  await thumb.evaluate((i) => (i.complete ? null : new Promise((done) => i.addEventListener('load', done))));
  const width = await thumb.evaluate((i) => i.naturalWidth);
  check(width === 320, `the wide picture's thumbnail is ${width} px wide`);
  const dims = await newest.locator('.media-facts').innerText();
  check(dims.includes('700 × 400') && dims.includes('admin'), `the facts read ${dims}`);
  t.state.quay = await newest.getAttribute('data-media-id');
}

// A picture dropped on the zone goes in too.
async function dropOne(t) {
  const { page } = t;
  const bytes = [...png(500, 300, [30, 160, 60])];
  await page.evaluate((data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(data)], 'buoy.png', { type: 'image/png' }));
    const zone = document.getElementById('drop-zone');
    zone.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    zone.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, bytes);
  await page.waitForFunction((n) => document.querySelectorAll('#media-grid .media-item').length === n, t.state.before + 3);
  t.state.buoy = await page.locator('#media-grid .media-item').first().getAttribute('data-media-id');
  const json = await pickerItems(page);
  const buoy = json.items.find((i) => String(i.id) === t.state.buoy);
  check(buoy && buoy.width === 500 && buoy.alt === '', `the picker lists the dropped picture as ${JSON.stringify(buoy)}`);
  check(buoy.srcset.includes('-w320.png 320w') && buoy.srcset.endsWith(' 500w'), `its srcset is ${buoy.srcset}`);
}

// The alt text, typed in the picture's labelled field, is stored and given to the picker.
async function setAlt(t) {
  const { page } = t;
  const item = page.locator(`#media-${t.state.quay}`);
  check(await item.locator('.hint').isVisible(), 'a picture without alt text is not marked');
  await item.getByLabel('Alt text', { exact: true }).fill('Cranes on the quay at dawn');
  await Promise.all([page.waitForURL(/Media\.asp/), item.getByRole('button', { name: 'Save alt text' }).click()]);
  check((await page.locator('#notice').innerText()).includes('The alt text is stored.'), 'no notice of the stored alt text');
  const quay = (await pickerItems(page)).items.find((i) => String(i.id) === t.state.quay);
  check(quay.alt === 'Cranes on the quay at dawn', `the picker's alt text is ${quay.alt}`);
  t.state.picture = quay;
}

// An article whose body loads the picture, put in from the editor's picker.
async function articleUsesIt(t) {
  const { page } = t;
  const p = t.state.picture;
  await page.goto(t.url(`/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=${kNews}`));
  await page.locator('#rich[data-ready]').waitFor({ state: 'attached' });
  await page.getByLabel('Title', { exact: true }).fill(kTitle);
  await page.locator('#rich .ql-editor').click();
  await page.keyboard.type('The harbour at dawn.');
  await page.keyboard.press('Enter');
  await page.getByRole('button', { name: 'Image from the media library' }).click();
  await page.locator(`#media-picker .media-item[data-id="${p.id}"]`).click();
  const body = await page.locator('#Content').inputValue();
  for (const part of [`src="${p.src}"`, `srcset="${p.srcset}"`, `sizes="${p.sizes}"`, `alt="${p.alt}"`])
    check(body.includes(part), `the inserted picture lacks ${part}: ${body}`);
  await page.getByLabel('Approved', { exact: true }).check();
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  // The public page carries the srcset as the body has it, once the publisher wrote it.
  const address = await page.locator('a[id^="done-address-"]').first().getAttribute('href');
  const site = await page.context().newPage();
  let srcset = null;
  for (let tries = 0; tries < 60 && srcset === null; tries++) {
    if (tries) await site.waitForTimeout(250);
    const answer = await site.goto(address);
    if (answer.ok()) srcset = await site.locator('img[srcset]').first().getAttribute('srcset').catch(() => null);
  }
  check(srcset === p.srcset, `the public page's srcset is ${srcset}`);
  const loaded = await site.locator('img[srcset]').first().evaluate((i) => (i.complete ? i.naturalWidth : new Promise((done) => i.addEventListener('load', () => done(i.naturalWidth)))));
  check(loaded > 0, 'the public picture did not load');
  await site.screenshot({ path: t.shot('public'), fullPage: true });
  await site.close();
  await page.goto(t.url(kLibrary));
  const uses = page.locator(`#media-uses-${p.id}`);
  const text = await uses.innerText();
  check(text.includes('Used by articles: 1') && text.includes(kTitle), `the picture's uses read ${text}`);
  const link = await uses.locator('a.media-user').getAttribute('href');
  check(link.includes('NewsAdd.asp?NewsID='), `the use links to ${link}`);
  // The full library, with pictures used and unused, with and without alt text.
  const violations = await axeViolations(page);
  check(violations.length === 0, formatViolations(violations));
}

// Its delete is refused with the reason; the picture stays.
async function deleteRefused(t) {
  const { page } = t;
  page.once('dialog', (d) => d.accept());
  await Promise.all([page.waitForURL(/Media\.asp/), page.locator(`#media-delete-${t.state.quay}`).click()]);
  const problem = await page.locator('#problem').innerText();
  check(problem.includes('The picture is used by an article'), `the refusal reads ${problem}`);
  check((await page.locator(`#media-${t.state.quay}`).count()) === 1, 'the used picture went');
}

// An unused picture goes, with its files.
async function deleteUnused(t) {
  const { page } = t;
  const src = await page.locator(`#media-${t.state.buoy}`).getAttribute('data-src');
  page.once('dialog', (d) => d.accept());
  await Promise.all([page.waitForURL(/Media\.asp/), page.locator(`#media-delete-${t.state.buoy}`).click()]);
  check((await page.locator('#notice').innerText()).includes('The picture is deleted.'), 'no notice of the delete');
  check((await page.locator(`#media-${t.state.buoy}`).count()) === 0, 'the deleted picture is still listed');
  const status = await page.evaluate((u) => fetch(u).then((r) => r.status), src);
  check(status === 404, `the deleted picture's file answers ${status}`);
}

const steps = [logIn, uploadTwo, dropOne, setAlt, articleUsesIt, deleteRefused, deleteUnused];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
