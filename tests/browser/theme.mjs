// The demo's newspaper look as a reader's browser shows it: every public page
// kind in standards mode with the site's language, no sideways scrolling from
// 360 to 1440 px, the dark scheme by the reader's setting, labelled fields,
// pictures that keep their place, no axe violation, the favicon. Screenshots of the front and
// an article page at 360 and 1440 px, light and dark.
//   node theme.mjs BASE_URL SCREENSHOT_FOLDER
import { axeViolations, formatViolations } from './axe.mjs';
import { check, runSteps } from './harness.mjs';

const kArticle = '/news/20261201/091500.htm';
const kPages = {
  front: '/',
  category: '/news/index.htm',
  subcategory: '/sports/football/index.htm',
  every: '/news/news_1.htm',
  article: kArticle,
  review: '/news/20261201/qx-091500-1.htm',
  topic: '/special/winter.htm',
  search: '/search.asp?keyword=snow',
};
const kWidths = [360, 768, 1440];

// What the page's document says of itself, and what may be wrong with it.
function inspect(page) {
  return page.evaluate(() => {
    const labelled = (field) =>
      field.labels.length > 0 || field.getAttribute('aria-label') || field.getAttribute('aria-labelledby');
    const fields = [...document.querySelectorAll('input:not([type=hidden]), textarea, select')];
    return {
      doctype: document.doctype ? document.doctype.name : '',
      mode: document.compatMode,
      lang: document.documentElement.lang,
      title: document.title,
      overflow: document.documentElement.scrollWidth - window.innerWidth,
      unlabelled: fields.filter((f) => !labelled(f)).map((f) => f.name),
      unsized: [...document.images]
        .filter((i) => !i.getAttribute('width') || !i.getAttribute('height') || !i.getAttribute('alt'))
        .map((i) => i.src),
      broken: [...document.images].filter((i) => i.complete && i.naturalWidth === 0).map((i) => i.src),
      background: getComputedStyle(document.body).backgroundColor,
      icon: !!document.querySelector('link[rel~=icon]'),
    };
  });
}

// Every page kind at every width, in both schemes.
async function everyPageKind(t) {
  const { page } = t;
  const backgrounds = {};
  for (const [kind, address] of Object.entries(kPages))
    for (const scheme of ['light', 'dark'])
      for (const width of kWidths) {
        await page.setViewportSize({ width, height: 900 });
        await page.emulateMedia({ colorScheme: scheme });
        await page.goto(t.url(address), { waitUntil: 'load' });
        const s = await inspect(page);
        const where = `${kind} at ${width} px, ${scheme}`;
        check(s.doctype === 'html' && s.mode === 'CSS1Compat', `${where}: not in standards mode`);
        check(s.lang === 'en', `${where}: lang is "${s.lang}"`);
        check(s.title.length > 0, `${where}: no title`);
        check(s.icon, `${where}: no icon link`);
        check(s.overflow <= 0, `${where}: ${s.overflow} px wider than the screen`);
        check(s.unlabelled.length === 0, `${where}: fields without a label: ${s.unlabelled}`);
        check(s.unsized.length === 0, `${where}: pictures without size or alt: ${s.unsized}`);
        check(s.broken.length === 0, `${where}: pictures that did not load: ${s.broken}`);
        backgrounds[scheme] = s.background;
        // axe at the narrowest and widest screens, in both schemes (contrast differs).
        if (width !== 768) {
          const violations = await axeViolations(page);
          check(violations.length === 0, `${where}: axe: ${formatViolations(violations)}`);
        }
      }
  check(backgrounds.light !== backgrounds.dark, `the dark scheme keeps the background ${backgrounds.light}`);
}

// Pictures below the screen load once scrolled to; a screenshot of the whole
// page wants them all.
async function loadLazyPictures(page) {
  await page.evaluate(async () => {
    for (const picture of document.images) {
      picture.scrollIntoView();
      if (!picture.complete) await new Promise((done) => picture.addEventListener('load', done, { once: true }));
    }
    window.scrollTo(0, 0);
  });
}

// The front and an article, as a phone and a wide screen show them.
async function screenshots(t) {
  const { page } = t;
  for (const [kind, address] of [['front', '/'], ['article', kArticle]])
    for (const scheme of ['light', 'dark'])
      for (const width of [360, 1440]) {
        await page.setViewportSize({ width, height: 900 });
        await page.emulateMedia({ colorScheme: scheme });
        await page.goto(t.url(address), { waitUntil: 'load' });
        await loadLazyPictures(page);
        await page.screenshot({ path: t.shot(`${kind}-${width}-${scheme}`), fullPage: true });
      }
  await page.emulateMedia({ colorScheme: 'light' });
  await page.setViewportSize({ width: 1100, height: 800 });
}

// The front page's blocks, and the article's date and time zero-padded.
async function frontAndArticle(t) {
  const { page } = t;
  await page.goto(t.url('/'));
  const lead = page.locator('.lead-story article');
  check((await lead.count()) === 1, 'no lead story');
  check((await lead.locator('img').count()) === 1, 'the lead story has no picture');
  for (const name of ['Headlines', 'News', 'Sports', 'Football', 'Most read', 'Topic: Winter in the city'])
    check((await page.getByRole('heading', { name, exact: true }).count()) === 1, `no block "${name}"`);
  check(!(await page.locator('body').innerText()).includes('placement'), 'the developer note is back');

  await page.goto(t.url(kArticle));
  check((await page.locator('.byline time').innerText()) === '2026-12-01 09:15', 'the time is not padded');
  check((await page.getByLabel('Your name').count()) === 1, 'the name field has no label');
  check((await page.getByLabel('Your review').count()) === 1, 'the review field has no label');
  check((await page.getByLabel('Search the site').count()) === 1, 'the search field has no label');
  const res = await page.request.get(t.url('/favicon.ico'));
  const icon = `${res.status()} ${res.headers()['content-type']}`;
  check(icon === '200 image/x-icon', `/favicon.ico answers ${icon}`);
}

const steps = [everyPageKind, frontAndArticle, screenshots];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
